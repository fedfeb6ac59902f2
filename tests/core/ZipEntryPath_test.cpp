#include "atualizador/core/ZipEntryPath.h"

#include <gtest/gtest.h>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"

namespace fs = std::filesystem;
using atualizador::core::entryDestination;
using atualizador::exceptions::IOException;

namespace {

const fs::path kDest = L"C:\\ERP\\base";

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
    };
    for (const Case& c : cases) EXPECT_EQ(entryDestination(kDest, c.name), c.expected) << c.name;
}

TEST(ZipEntryPathTest, NamesOutsideTheDestinationAreTraversal) {
    for (const char* name : {"../evil.txt", "a/../../evil.txt", "../base2/evil.txt", "../bas/evil.txt", "..\\evil.txt",
                             "/evil.txt", "C:/evil.txt", "C:\\ERP\\evil.txt", "D:/base/evil.txt", "D:evil.txt", "x:y.txt",
                             "\\\\server\\share\\evil.txt", "a/b/../../../evil.txt", ".."}) {
        try {
            entryDestination(kDest, name);
            ADD_FAILURE() << name << " passed";
        } catch (const IOException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Zip traversal: ") + name);
        }
    }
}

TEST(ZipEntryPathTest, NamesThatAreNoWindowsPathFail) {
    for (const char* name : {"a<b.txt", "pasta/x:y.txt", "docs/nome /b.txt", "a\x01" "b.txt", "a|b", "que?.txt"}) {
        try {
            entryDestination(kDest, name);
            ADD_FAILURE() << name << " passed";
        } catch (const IOException& e) {
            EXPECT_EQ(std::string(e.what()).find("Zip traversal"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
