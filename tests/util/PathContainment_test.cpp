#include "atualizador/util/PathContainment.h"

#include <gtest/gtest.h>

#include "atualizador/util/Paths.h"

namespace fs = std::filesystem;
using atualizador::util::Placement;
using atualizador::util::pathText;
using atualizador::util::placementIn;

namespace {

const char* nameOf(Placement p) {
    switch (p) {
        case Placement::Outside: return "Outside";
        case Placement::Folder: return "Folder";
        case Placement::Inside: return "Inside";
        case Placement::Device: return "Device";
        case Placement::Stream: return "Stream";
    }
    return "?";
}

TEST(PathContainmentTest, WhereAPathLiesAgainstAFolder) {
    struct Case {
        const wchar_t* folder;
        const wchar_t* path;
        Placement expected;
    } cases[] = {
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\a.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\sub\\a.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib", Placement::Folder},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\", Placement::Folder},
        {L"C:\\ERP\\lib\\", L"C:\\ERP\\lib\\a.jar", Placement::Inside},
        {L"C:\\", L"C:\\a.jar", Placement::Inside},
        // Whole components: a sibling that begins with the folder's name is outside.
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib2\\a.jar", Placement::Outside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\li", Placement::Outside},
        {L"C:\\ERP\\lib", L"C:\\ERP", Placement::Outside},
        // Letter case as NTFS compares names: ordinal, ignoring case. To NTFS the dotted capital
        // İ is no I, and the Kelvin sign no K.
        {L"C:\\ERP\\lib", L"c:\\erp\\LIB\\a.jar", Placement::Inside},
        {L"C:\\ERP\\a\u00e7\u00e3o", L"C:\\ERP\\A\u00c7\u00c3O\\a.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\l\u0130b\\a.jar", Placement::Outside},
        {L"C:\\ERP\\kit", L"C:\\ERP\\\u212Ait\\a.jar", Placement::Outside},
        // '/' and '\' alike, roots included.
        {L"C:/ERP/lib", L"C:\\ERP\\lib\\a.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:/ERP/lib/a.jar", Placement::Inside},
        {L"C:/", L"C:\\a.jar", Placement::Inside},
        // Drive letters.
        {L"C:\\ERP\\lib", L"D:\\ERP\\lib\\a.jar", Placement::Outside},
        {L"D:\\ERP\\lib", L"d:\\ERP\\lib\\a.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:ERP\\lib\\a.jar", Placement::Outside},
        {L"C:\\ERP\\lib", L"\\ERP\\lib\\a.jar", Placement::Outside},
        // UNC.
        {L"\\\\srv\\share\\erp", L"\\\\srv\\share\\erp\\a.jar", Placement::Inside},
        {L"\\\\srv\\share\\erp", L"//SRV/share/erp/a.jar", Placement::Inside},
        {L"\\\\srv\\share\\erp", L"\\\\srv\\outra\\erp\\a.jar", Placement::Outside},
        {L"\\\\srv\\share\\erp", L"\\\\srv2\\share\\erp\\a.jar", Placement::Outside},
        {L"\\\\srv\\share\\erp", L"C:\\share\\erp\\a.jar", Placement::Outside},
        {L"\\\\srv\\share\\erp", L"\\srv\\share\\erp\\a.jar", Placement::Outside},
        {L"\\srv\\share\\erp", L"\\\\srv\\share\\erp\\a.jar", Placement::Outside},
        // "." and "..", when the path was not normalised.
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\.\\a.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\..\\a.jar", Placement::Outside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\sub\\..\\..\\lib2\\a.jar", Placement::Outside},
        // Device names, as any component under the folder.
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\nul.jar", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\NUL", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\Aux.tar.gz", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\CON.", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\nul .txt", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\prn  ", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\com1.jar", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\LPT9", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\COM\u00b9.jar", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\lpt\u00b2", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\Lpt\u00b3.log", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\conin$.jar", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\CONOUT$", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\sub\\com3\\a.jar", Placement::Device},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\aux\\", Placement::Device},
        // Names that only resemble devices.
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\nula.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\a.nul", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\ nul.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\com0.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\COM10.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\lpt\u2074.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\console.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\LPT", Placement::Inside},
        // The folder's own components are not examined; leaving it comes first.
        {L"C:\\ERP\\con", L"C:\\ERP\\con\\a.jar", Placement::Inside},
        {L"C:\\ERP\\lib", L"C:\\ERP\\nul.jar", Placement::Outside},
        // Alternate data streams.
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\a.jar:fluxo", Placement::Stream},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\a.jar::$DATA", Placement::Stream},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\sub:x\\a.jar", Placement::Stream},
        {L"C:\\ERP\\lib", L"C:\\ERP\\lib\\nul:", Placement::Stream},
    };
    for (const Case& c : cases) {
        Placement got = placementIn(fs::path(c.folder), fs::path(c.path));
        EXPECT_EQ(got, c.expected) << pathText(c.folder) << " | " << pathText(c.path) << ": " << nameOf(got)
                                   << ", expected " << nameOf(c.expected);
    }
}

}  // namespace
