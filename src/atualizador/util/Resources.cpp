#include "atualizador/util/Resources.h"

#include <windows.h>

namespace atualizador::util {

std::optional<std::string> loadResource(const wchar_t* name) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC info = ::FindResourceW(module, name, RT_RCDATA);
    if (!info) return std::nullopt;
    HGLOBAL data = ::LoadResource(module, info);  // not a real handle: nothing to free
    if (!data) return std::nullopt;
    const void* bytes = ::LockResource(data);
    DWORD size = ::SizeofResource(module, info);
    if (!bytes) return std::nullopt;
    return std::string(static_cast<const char*>(bytes), size);
}

}  // namespace atualizador::util
