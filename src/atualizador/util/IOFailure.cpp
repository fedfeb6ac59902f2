#include "atualizador/util/IOFailure.h"

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Paths.h"

#if defined(_WIN32)
#include <windows.h>

#include "atualizador/util/SystemMessage.h"
#else
#include <cerrno>
#include <cstring>
#endif

namespace atualizador::util {

#if defined(_WIN32)

std::string lastErrorText() { return win32ErrorText(::GetLastError()); }

std::string errorText(const std::error_code& error) {
    return error.category() == std::system_category() ? win32ErrorText(static_cast<unsigned long>(error.value()))
                                                       : error.message();
}

#else

std::string lastErrorText() { return std::strerror(errno); }

std::string errorText(const std::error_code& error) { return error.message(); }

#endif

void failOnFile(std::string_view what, const std::filesystem::path& path, std::string_view reason) {
    throw exceptions::IOException(std::string(what) + ": " + pathText(path) + " (" + std::string(reason) + ")");
}

void failOnAction(std::string_view action, const std::filesystem::path& path, std::string_view reason) {
    throw exceptions::IOException(std::string(action) + " " + pathText(path) + ": " + std::string(reason));
}

}  // namespace atualizador::util
