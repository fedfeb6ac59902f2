#include "atualizador/core/Config.h"

#include <gtest/gtest.h>

#include "atualizador/util/ErpUtil.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"

namespace fs = std::filesystem;
using atualizador::core::Config;
namespace props = atualizador::util::ProcessProperties;

namespace {

TEST(ConfigTest, BasePathFromTheProcessProperty) {
    fs::path cwd = atualizador::util::absoluteNormal(fs::current_path());
    struct Case {
        std::optional<std::string> property;
        fs::path expected;
    } cases[] = {
        {"C:\\ERP", L"C:\\ERP"},
        {"C:\\ERP\\.\\dados\\..", L"C:\\ERP"},
        {"relativo", cwd / L"relativo"},
        {std::nullopt, cwd},
        {"   ", cwd},
        {"C:\\Instalação", L"C:\\Instalação"},
    };
    for (const Case& c : cases) {
        if (c.property) props::set(Config::kBasePathProperty, *c.property); else props::clear(Config::kBasePathProperty);
        EXPECT_EQ(Config::basePath(), c.expected) << c.property.value_or("(unset)");
    }
    props::set(Config::kBasePathProperty, "C:\\ERP");
    EXPECT_EQ(Config::libsDir(), fs::path(L"C:\\ERP\\lib"));
    props::set(Config::kBasePathProperty, "D:\\Outro");  // read anew on every call
    EXPECT_EQ(Config::libsDir(), fs::path(L"D:\\Outro\\lib"));
}

TEST(ConfigTest, WorkingDirectoryFallbackEndsInOneBackslash) {
    const std::string& folder = atualizador::util::ErpUtil::PASTA_LOCAL_APP();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_NE(folder.substr(folder.size() - 2), "\\\\");
}

TEST(ConfigTest, UrlsComeFromTheEnvironmentWhenSet) {
    _wputenv_s(L"ZELMARI_API_BASE_URL", L"http://127.0.0.1:1/api/v1");
    EXPECT_EQ(Config::baseHttpUrl(), "http://127.0.0.1:1/api/v1");
    _wputenv_s(L"ZELMARI_API_BASE_URL", L"  ");
    EXPECT_EQ(Config::baseHttpUrl(), ATUALIZADOR_API_BASE_URL);
    _wputenv_s(L"ZELMARI_API_BASE_URL", L"");
    EXPECT_EQ(Config::packageBaseUrl().back(), '/');
}

}  // namespace
