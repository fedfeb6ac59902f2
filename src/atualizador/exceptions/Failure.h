#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace atualizador::exceptions {

// Base of the program's own failures: a message, an optional cause, and a stable type name that
// the log and the failure dialog show ("<type name>: <message>").
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, std::exception_ptr cause = nullptr)
        : std::runtime_error(message), cause_(std::move(cause)) {}

    virtual const char* typeName() const noexcept = 0;
    const std::exception_ptr& cause() const noexcept { return cause_; }

private:
    std::exception_ptr cause_;
};

// The stable type name of any failure: ours by typeName(), others by their demangled class name.
std::string typeNameOf(const std::exception& e);

// The type name, ": " and the message; the type name alone when the message is empty.
std::string describe(const std::exception& e);

// The cause of a failure: ours by cause(), others through std::nested_exception.
std::exception_ptr causeOf(const std::exception& e);

// "<type>: <message>" of the failure, then one "Caused by: <type>: <message>" line per cause.
std::string describeChain(const std::exception_ptr& failure);

}  // namespace atualizador::exceptions
