#include "atualizador/util/SystemMessage.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace {

using atualizador::util::resolveInserts;
using atualizador::util::systemMessage;
using atualizador::util::win32ErrorText;

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(SystemMessageTest, InsertMarkersBecomeTheInsertOrGo) {
    struct Case {
        const char* message;
        const char* insert;
        const char* expected;
    } cases[] = {
        {"Bad EXE format for %1.", "C:\\ERP\\Zelmari.exe", "Bad EXE format for C:\\ERP\\Zelmari.exe."},
        {"Bad EXE format for %1.", "", "Bad EXE format for."},
        {"%1 is not a valid Win32 application.", "", "is not a valid Win32 application."},
        {"%1 não é um aplicativo Win32 válido.", "Z:\\x.exe", "Z:\\x.exe não é um aplicativo Win32 válido."},
        {"Copying %1!s! to %2 failed.", "a", "Copying a to a failed."},
        {"Copying %1!s! to %2 failed.", "", "Copying to failed."},
        {"%12 copies", "x", "x copies"},
        {"100%% done", "x", "100% done"},
        {"No marker: %s, %0, 5%", "x", "No marker: %s, %0, 5%"},
        {"The insert is not read again: %1", "C:\\100%1", "The insert is not read again: C:\\100%1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resolveInserts(c.message, c.insert), c.expected) << c.message << " / " << c.insert;
    }
}

TEST(SystemMessageTest, TheSystemsTextWithTheCodeOnce) {
    // The message of ERROR_BAD_EXE_FORMAT names the program through an insert.
    const std::string program = "Z:\\erp\\Zelmari.exe";
    std::string named = systemMessage(ERROR_BAD_EXE_FORMAT, program);
    EXPECT_NE(named.find(program), std::string::npos) << named;
    EXPECT_EQ(named.find('%'), std::string::npos) << named;

    std::string text = win32ErrorText(ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    EXPECT_EQ(occurrences(text, "193"), 1u) << text;
    EXPECT_EQ(text.substr(text.size() - 6), " (193)") << text;
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;

    EXPECT_EQ(win32ErrorText(0x2000ABCDu), "erro 536914893");  // no text anywhere
}

}  // namespace
