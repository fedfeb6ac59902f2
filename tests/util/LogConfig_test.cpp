#include "atualizador/util/LogConfig.h"

#include <gtest/gtest.h>

using namespace atualizador::util;

namespace {

TEST(LogConfigTest, SizesAndAges) {
    LogConfig config = LogConfig::builtIn();
    EXPECT_EQ(config.fileName, "logs/app.log");
    EXPECT_EQ(config.rolledName, "logs/app-%d{yyyy-MM-dd}-%i.log");
    EXPECT_EQ(config.maxFileBytes, 10u * 1024 * 1024);
    EXPECT_EQ(config.cleanupAge, std::chrono::hours(30 * 24));
    EXPECT_EQ(parseByteSize("250 KB"), 250u * 1024);
    EXPECT_EQ(parseByteSize("MB"), std::nullopt);
    EXPECT_EQ(parseAge("12h"), std::chrono::hours(12));
}

}  // namespace
