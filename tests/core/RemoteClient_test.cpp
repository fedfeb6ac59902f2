#include "atualizador/core/RemoteClient.h"

#include <gtest/gtest.h>

#include <unordered_set>

using RemoteJar = atualizador::core::RemoteClient::RemoteJar;

namespace {

TEST(RemoteJarTest, EqualityHashAndText) {
    EXPECT_EQ(RemoteJar("a.jar", 10), RemoteJar("a.jar", 10));
    EXPECT_NE(RemoteJar("a.jar", 10), RemoteJar("A.jar", 10));
    EXPECT_NE(RemoteJar("a.jar", 10), RemoteJar("a.jar", 11));
    EXPECT_EQ(RemoteJar(std::nullopt, 0), RemoteJar(std::nullopt, 0));
    EXPECT_NE(RemoteJar(std::nullopt, 0), RemoteJar("", 0));

    std::unordered_set<RemoteJar> set{RemoteJar("a.jar", 10), RemoteJar("a.jar", 10), RemoteJar(std::nullopt, 0)};
    EXPECT_EQ(set.size(), 2u);

    EXPECT_EQ(RemoteJar("a.jar", 10).toString(), "RemoteJar[name=a.jar, size=10]");
    EXPECT_EQ(RemoteJar(std::nullopt, 0).toString(), "RemoteJar[name=null, size=0]");
    EXPECT_EQ(RemoteJar("x", -3).toString(), "RemoteJar[name=x, size=-3]");
}

}  // namespace
