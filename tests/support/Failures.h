#pragma once

#include <exception>
#include <string>

#include "atualizador/exceptions/Failure.h"
#include "atualizador/exceptions/IOException.h"

namespace atualizador::testing {

// The failure that `body` raises; null when it returns normally.
template <typename Body>
std::exception_ptr failureOf(Body&& body) {
    try {
        body();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The message of the I/O error that `body` raises; "(no failure)" when it returns normally.
// Any other failure leaves the call.
template <typename Body>
std::string ioFailureMessage(Body&& body) {
    try {
        body();
    } catch (const exceptions::IOException& e) {
        return e.what();
    }
    return "(no failure)";
}

// "<type name>: <message>" of a failure, "no failure" for null; and of its cause.
inline std::string described(const std::exception_ptr& failure) {
    if (!failure) return "no failure";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return exceptions::describe(e);
    } catch (...) {
        return "unknown failure";
    }
}

inline std::exception_ptr causeOf(const std::exception_ptr& failure) {
    if (!failure) return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return exceptions::causeOf(e);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace atualizador::testing
