#include "atualizador/Principal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "atualizador/util/PropertiesFormatError.h"
#include "atualizador/util/Text.h"
#include "atualizador/views/ScaleSetting.h"
#include "support/LogCapture.h"

namespace {

using atualizador::Principal;

TEST(PrincipalTest, VersionRecord) {
    EXPECT_EQ(Principal::getVersao(), "3.1");
    struct Case {
        const char* record;
        const char* version;
    } cases[] = {{"version=3.1\n", "3.1"},      {"version=beta-2\n", "beta-2"}, {"version=beta\n", "0.0"},
                 {"outra=1\n", "0.0"},         {"# c\nversion = 4.0\n", "4.0"}, {"", "0.0"},
                 // The properties format keeps a value's trailing blanks and resolves escapes.
                 {"version = 4.0 \n", "4.0 "}, {"version:3.\\u0031\r\n", "3.1"}, {"versi\\\n  on=2", "2"},
                 {"version=1\nversion=beta\n", "0.0"}};
    for (const Case& c : cases) EXPECT_EQ(Principal::versionFromRecord(c.record), c.version) << c.record;
    EXPECT_THROW(Principal::versionFromRecord("version=\\u00g1\n"), atualizador::util::PropertiesFormatError);
}

// Principal::main on this thread: the start-up it posts to the GUI thread never runs here, since
// this test has none.
TEST(PrincipalTest, TheScaleSettingComesFromTheVariableElseFromTheCommandLine) {
    struct Case {
        const wchar_t* variable;  // null: not set
        const wchar_t* argument;
        const char* setting;      // null: left unset
    } cases[] = {
        {L" 150% ", L"--uiscale=2", "150%"},
        {L" \t ", L"--uiscale=2", "2.0"},
        {nullptr, L"--uiscale=1.25", "1.25"},
        {nullptr, L"--uiscale=grande", nullptr},
        {L"", L"--uiscale=", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(atualizador::util::narrow(std::wstring(c.argument)));
        atualizador::views::ScaleSetting::clear();
        if (c.variable && *c.variable) {
            ASSERT_EQ(_wputenv_s(L"ZELMARI_UI_SCALE", c.variable), 0);
        } else {
            ASSERT_EQ(_wputenv_s(L"ZELMARI_UI_SCALE", L""), 0);  // an empty value removes it
        }
        atualizador::testing::LogCapture log;
        Principal::main({c.argument});
        EXPECT_EQ(log.lines("INFO"), std::vector<std::string>{std::string("INFO ui.scale=") + (c.setting ? c.setting : "null")});
        EXPECT_EQ(atualizador::views::ScaleSetting::get(), c.setting ? std::optional<std::string>(c.setting) : std::nullopt);
    }
    _wputenv_s(L"ZELMARI_UI_SCALE", L"");
    atualizador::views::ScaleSetting::clear();
}

}  // namespace
