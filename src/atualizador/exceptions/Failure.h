#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace atualizador::exceptions {

// Base of the program's own failures: a message, an optional cause, and a stable type name that
// the log and the failure dialog show ("<type name>: <message>").
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message, std::exception_ptr cause = nullptr)
        : std::runtime_error(message), cause_(std::move(cause)) {}

    virtual const char* typeName() const noexcept = 0;
    const std::exception_ptr& cause() const noexcept { return cause_; }

    // Failures that happened while this one was leaving (closing what it left open); this one
    // keeps precedence. Added to the object in flight: catch by reference, add, rethrow with throw;
    void addSuppressed(std::exception_ptr other) { suppressed_.push_back(std::move(other)); }
    const std::vector<std::exception_ptr>& suppressed() const noexcept { return suppressed_; }

private:
    std::exception_ptr cause_;
    std::vector<std::exception_ptr> suppressed_;
};

// The stable type name of any failure: ours by typeName(), others by their demangled class name.
std::string typeNameOf(const std::exception& e);

// The type name, ": " and the message; the type name alone when the message is empty.
std::string describe(const std::exception& e);

// The cause of a failure: ours by cause(), others through std::nested_exception.
std::exception_ptr causeOf(const std::exception& e);

// "<type>: <message>" of the failure, then one "Caused by: <type>: <message>" line per cause; a
// failure's suppressed ones follow its own line as "Suppressed: <type>: <message>".
std::string describeChain(const std::exception_ptr& failure);

}  // namespace atualizador::exceptions
