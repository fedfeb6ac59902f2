#include "atualizador/core/CliConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "atualizador/core/Config.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/ProcessProperties.h"
#include "atualizador/util/Text.h"

namespace fs = std::filesystem;
using atualizador::core::CliConfig;
using atualizador::util::LogLevel;

namespace {

CliConfig parse(std::vector<std::wstring> args) { return CliConfig::parse(args); }

TEST(CliConfigTest, NoArgumentsGivesTheDefaults) {
    CliConfig c = parse({});
    EXPECT_EQ(c.basePath(), CliConfig::guessSelfFolderOrCwd());
    EXPECT_EQ(c.zip(), "Zelmari-Kesmo.zip");
    EXPECT_EQ(c.exe(), "Zelmari.exe");
    EXPECT_FALSE(c.restart());
    EXPECT_FALSE(c.logLevel());
    EXPECT_FALSE(c.uiScale());
}

TEST(CliConfigTest, OptionTexts) {
    struct Case {
        std::vector<std::wstring> args;
        std::string zip;
        std::string exe;
    } cases[] = {
        {{L"--ZIP=pacote.zip"}, "pacote.zip", "Zelmari.exe"},
        {{L"--zip =pacote.zip"}, "Zelmari-Kesmo.zip", "Zelmari.exe"},   // the blank is part of the name
        {{L"--zip", L"pacote.zip"}, "Zelmari-Kesmo.zip", "Zelmari.exe"},  // never the next argument
        {{L"--zip=a.zip", L"--zip=b.zip"}, "b.zip", "Zelmari.exe"},
        {{L"--zip=a.zip", L"--zip"}, "Zelmari-Kesmo.zip", "Zelmari.exe"},
        {{L"--exe=\"Meu ERP.exe\""}, "Zelmari-Kesmo.zip", "Meu ERP.exe"},
        {{L"--exe=a\"b\".exe"}, "Zelmari-Kesmo.zip", "ab.exe"},
        {{L"  --zip=  x.zip  "}, "x.zip", "Zelmari.exe"},
        {{L"=--zip=x.zip"}, "Zelmari-Kesmo.zip", "Zelmari.exe"},
        {{L"--outra=1", L"--zip=x=y.zip"}, "x=y.zip", "Zelmari.exe"},
    };
    for (const Case& c : cases) {
        CliConfig config = parse(c.args);
        EXPECT_EQ(config.zip(), c.zip) << atualizador::util::narrow(c.args[0]);
        EXPECT_EQ(config.exe(), c.exe) << atualizador::util::narrow(c.args[0]);
    }
}

TEST(CliConfigTest, BasePathAndTheProcessProperty) {
    fs::path cwd = fs::current_path();
    struct Case {
        std::wstring arg;
        fs::path expected;
    } cases[] = {
        {L"--path=C:\\ERP\\..\\ERP2", L"C:\\ERP2"},
        {L"--path=C:\\a=b", L"C:\\a=b"},
        {L"--path=C:\\", L"C:\\"},
        {L"--path=C:\\..", L"C:\\"},
        {L"--path=C:\\ERP\\.\\dados\\", L"C:\\ERP\\dados"},
        {L"--path=sub\\dir", cwd / L"sub" / L"dir"},
        {L"--path=", CliConfig::guessSelfFolderOrCwd()},
        {L"--path", CliConfig::guessSelfFolderOrCwd()},
    };
    for (const Case& c : cases) {
        CliConfig config = parse({c.arg});
        EXPECT_EQ(config.basePath(), c.expected) << atualizador::util::narrow(c.arg);
        EXPECT_EQ(atualizador::util::ProcessProperties::get(atualizador::core::Config::kBasePathProperty),
                  atualizador::util::pathText(c.expected));
    }
}

TEST(CliConfigTest, InvalidPathFailsWithoutSettingTheProperty) {
    for (const wchar_t* arg : {L"--path=C:\\a<b", L"--path=C:\\a|b", L"--path=C:\\a?", L"--path=C:\\a*",
                               L"--path=C:\\x:y", L"--path=C:\\nome \\b", L"--path=C:\\a\x01" L"b"}) {
        atualizador::util::ProcessProperties::clear(atualizador::core::Config::kBasePathProperty);
        EXPECT_THROW(parse({arg}), std::invalid_argument) << atualizador::util::narrow(arg);
        EXPECT_FALSE(atualizador::util::ProcessProperties::get(atualizador::core::Config::kBasePathProperty));
    }
}

TEST(CliConfigTest, YesNoWords) {
    struct Case {
        const char* text;
        bool expected;
    } cases[] = {{"SIM", true}, {"Y", true}, {"1", true}, {" yes ", true}, {"TRUE", true},
                 {"N\xC3\x83O", false}, {"nao", false}, {"talvez", false}, {"", false}, {"0", false}};
    for (const Case& c : cases) EXPECT_EQ(CliConfig::parseBool(c.text, false), c.expected) << c.text;
    EXPECT_TRUE(CliConfig::parseBool("talvez", true));
    EXPECT_TRUE(CliConfig::parseBool(std::nullopt, true));
    EXPECT_FALSE(parse({L"--restart"}).restart());
    EXPECT_TRUE(parse({L"--restart=SIM"}).restart());
}

TEST(CliConfigTest, LevelNames) {
    EXPECT_EQ(CliConfig::parseLogLevel("Debug"), LogLevel::Debug);
    EXPECT_EQ(CliConfig::parseLogLevel(" warn "), LogLevel::Warn);
    EXPECT_EQ(CliConfig::parseLogLevel("all"), LogLevel::All);
    EXPECT_EQ(CliConfig::parseLogLevel("verbose"), std::nullopt);
    EXPECT_EQ(CliConfig::parseLogLevel("  "), std::nullopt);
    EXPECT_EQ(parse({L"--log=Debug"}).logLevel(), LogLevel::Debug);
}

TEST(CliConfigTest, UiScaleNumberForms) {
    struct Case {
        const char* text;
        std::optional<double> expected;
    } cases[] = {{"1.5", 1.5}, {"0", 0.0}, {"-2", -2.0}, {".5", 0.5}, {"5.", 5.0}, {"1e2", 100.0}, {"+1.5E-1", 0.15},
                 {"1,5", std::nullopt}, {"abc", std::nullopt}, {".", std::nullopt}, {"1e", std::nullopt},
                 {"0x10", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(CliConfig::parseUiScale(c.text), c.expected) << c.text;
    EXPECT_TRUE(std::isnan(*CliConfig::parseUiScale("NaN")));
    EXPECT_EQ(*CliConfig::parseUiScale("-Infinity"), -std::numeric_limits<double>::infinity());
}

}  // namespace
