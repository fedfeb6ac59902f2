#pragma once

#include <exception>
#include <string>

// Header-only: the package reader's host builds (native/, fuzz/) compile this without util's
// sources.
namespace atualizador::util {

// A failure's message as the log, the console and the dialogs show it: "null" when it has none
// (an empty what(), or a thrown object that is no std::exception).
inline std::string messageOrNull(const std::exception& e) {
    std::string message = e.what();
    return message.empty() ? "null" : message;
}

inline std::string messageOrNull(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return messageOrNull(e);
    } catch (...) {
        return "null";
    }
}

}  // namespace atualizador::util
