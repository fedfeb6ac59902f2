// The program's own icon, as Explorer finds it: the built exe's first icon group and its images.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "atualizador/util/Handle.h"
#include "atualizador/views/GdiHandles.h"
#include "support/Process.h"

namespace {

using atualizador::testing::productExe;
using atualizador::views::ScopedBitmap;
using atualizador::views::ScopedIcon;

struct ModuleTraits {
    static HMODULE invalid() noexcept { return nullptr; }
    static void close(HMODULE h) noexcept { ::FreeLibrary(h); }
};
using ScopedModule = atualizador::util::ScopedGeneric<HMODULE, ModuleTraits>;

// The layout of RT_GROUP_ICON data (a resource's form of an .ico file's directory).
#pragma pack(push, 2)
struct GroupIconEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct GroupIconHeader {
    WORD reserved, type, count;
};
#pragma pack(pop)

BOOL CALLBACK firstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    auto& out = *reinterpret_cast<std::wstring*>(found);
    out = IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name);
    return FALSE;
}

const BYTE* resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
    HRSRC info = ::FindResourceW(module, name, type);
    if (!info) return nullptr;
    *size = ::SizeofResource(module, info);
    return static_cast<const BYTE*>(::LockResource(::LoadResource(module, info)));
}

TEST(ProgramIconTest, TheExeCarriesAnIconGroupOfFiveSizes) {
    ScopedModule module(
        ::LoadLibraryExW(productExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module) << productExe();
    HMODULE exe = module.get();
    std::wstring group;
    ::EnumResourceNamesW(exe, RT_GROUP_ICON, firstName, reinterpret_cast<LONG_PTR>(&group));
    ASSERT_FALSE(group.empty()) << "no icon group";
    LPCWSTR groupName = group[0] == L'#' ? MAKEINTRESOURCEW(std::stoi(group.substr(1))) : group.c_str();

    DWORD size = 0;
    const BYTE* data = resourceBytes(exe, groupName, RT_GROUP_ICON, &size);
    ASSERT_TRUE(data);
    ASSERT_GE(size, sizeof(GroupIconHeader));
    const auto* header = reinterpret_cast<const GroupIconHeader*>(data);
    ASSERT_EQ(header->type, 1);
    ASSERT_EQ(size, sizeof(GroupIconHeader) + header->count * sizeof(GroupIconEntry));
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(data + sizeof(GroupIconHeader));

    std::set<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        const GroupIconEntry& e = entries[i];
        int side = e.width == 0 ? 256 : e.width;
        sizes.insert(side);
        EXPECT_EQ(e.width, e.height);
        EXPECT_EQ(e.bitCount, 32) << side;
        // Each image is there and makes an icon of its size.
        DWORD imageSize = 0;
        const BYTE* image = resourceBytes(exe, MAKEINTRESOURCEW(e.id), RT_ICON, &imageSize);
        ASSERT_TRUE(image) << side;
        EXPECT_EQ(imageSize, e.bytes) << side;
        ScopedIcon icon(::CreateIconFromResourceEx(const_cast<BYTE*>(image), imageSize, TRUE, 0x00030000, side,
                                                   side, LR_DEFAULTCOLOR));
        ASSERT_TRUE(icon) << side;
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon.get(), &info)) << side;
        ScopedBitmap colour(info.hbmColor), mask(info.hbmMask);
        BITMAP bm{};
        ::GetObjectW(colour.get(), sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, side);
        EXPECT_EQ(bm.bmHeight, side);
        EXPECT_EQ(bm.bmBitsPixel, 32) << side;
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 24, 32, 48, 256}));
}

}  // namespace
