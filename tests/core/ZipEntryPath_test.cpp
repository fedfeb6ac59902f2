#include "atualizador/core/ZipEntryPath.h"

#include <gtest/gtest.h>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"

namespace fs = std::filesystem;
using atualizador::core::entryDestination;
using atualizador::exceptions::IOException;

namespace {

const fs::path kDest = L"C:\\ERP\\base";

// The message of the IOException that the name gives, or "passed".
std::string failureOf(const std::string& name, const fs::path& dest = kDest) {
    try {
        entryDestination(dest, name);
    } catch (const IOException& e) {
        return e.what();
    }
    return "passed";
}

TEST(ZipEntryPathTest, NamesInsideTheDestination) {
    struct Case {
        const char* name;
        fs::path expected;
    } cases[] = {
        {"a.txt", L"C:\\ERP\\base\\a.txt"},
        {"docs/x/y.txt", L"C:\\ERP\\base\\docs\\x\\y.txt"},
        {"docs/", L"C:\\ERP\\base\\docs"},
        {"a/../b.txt", L"C:\\ERP\\base\\b.txt"},
        {"./c.txt", L"C:\\ERP\\base\\c.txt"},
        {"./", L"C:\\ERP\\base"},
        {"", L"C:\\ERP\\base"},
        {"../base/d.txt", L"C:\\ERP\\base\\d.txt"},
        {"../BASE/e.txt", L"C:\\ERP\\BASE\\e.txt"},  // Windows ignores letter case
        {"C:\\ERP\\base\\f.txt", L"C:\\ERP\\base\\f.txt"},
        {"a\xC3\xA7\xC3\xA3o/ol\xC3\xA1.txt", L"C:\\ERP\\base\\a\u00e7\u00e3o\\ol\u00e1.txt"},
        {"nula.txt", L"C:\\ERP\\base\\nula.txt"},
        {"docs/com10.txt", L"C:\\ERP\\base\\docs\\com10.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(entryDestination(kDest, c.name), c.expected) << c.name;
}

TEST(ZipEntryPathTest, TheDestinationIsComparedByComponentsWhateverItsSeparators) {
    struct Case {
        const wchar_t* dest;
        const wchar_t* expected;
    } cases[] = {
        {L"C:/ERP/base", L"C:\\ERP\\base\\docs\\a.txt"},
        {L"C:\\ERP\\base\\", L"C:\\ERP\\base\\docs\\a.txt"},
        {L"c:\\erp\\BASE", L"c:\\erp\\BASE\\docs\\a.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(entryDestination(c.dest, "docs/a.txt").native(), c.expected) << atualizador::util::pathText(c.dest);
        EXPECT_EQ(failureOf("../base2/a.txt", c.dest), "Zip traversal: ../base2/a.txt");
    }
}

TEST(ZipEntryPathTest, NamesOutsideTheDestinationAreTraversal) {
    for (const char* name : {"../evil.txt", "a/../../evil.txt", "../base2/evil.txt", "../bas/evil.txt", "..\\evil.txt",
                             "/evil.txt", "C:/evil.txt", "C:\\ERP\\evil.txt", "D:/base/evil.txt", "D:evil.txt", "x:y.txt",
                             "\\\\server\\share\\evil.txt", "a/b/../../../evil.txt", "..", "../nul.txt"}) {
        EXPECT_EQ(failureOf(name), std::string("Zip traversal: ") + name);
    }
}

TEST(ZipEntryPathTest, DeviceNamesFailNamingTheEntry) {
    for (const char* name : {"aux.txt", "docs/NUL", "CON .txt", "prn.", "x/Com1.log/y.txt", "lpt\xC2\xB9.txt", "conout$"}) {
        EXPECT_EQ(failureOf(name), std::string("Entrada do pacote com nome reservado a dispositivo do Windows: ") + name);
    }
}

TEST(ZipEntryPathTest, NamesThatAreNoWindowsPathFail) {
    for (const char* name : {"a<b.txt", "pasta/x:y.txt", "docs/nome /b.txt", "a\x01" "b.txt", "a|b", "que?.txt"}) {
        std::string failure = failureOf(name);
        EXPECT_NE(failure, "passed") << name;
        EXPECT_EQ(failure.find("Zip traversal"), std::string::npos) << failure;
    }
    // A ':' past a drive letter names a stream: refused, naming the entry.
    for (const char* name : {"a.txt:fluxo", "docs/a.txt::$DATA"}) {
        EXPECT_NE(failureOf(name).find(std::string(": ") + name), std::string::npos) << failureOf(name);
    }
}

}  // namespace
