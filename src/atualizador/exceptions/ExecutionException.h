#pragma once

#include "atualizador/exceptions/Failure.h"

namespace atualizador::exceptions {

// How a background task hands back the failure of its work: the cause is that failure, and the
// message is its type name, ": " and its message.
class ExecutionException : public Failure {
public:
    explicit ExecutionException(std::exception_ptr cause) : Failure(messageFor(cause), cause) {}
    const char* typeName() const noexcept override { return "atualizador.exceptions.ExecutionException"; }

private:
    static std::string messageFor(const std::exception_ptr& cause) {
        try {
            if (cause) std::rethrow_exception(cause);
        } catch (const std::exception& e) {
            return describe(e);
        } catch (...) {
        }
        return "unknown failure";
    }
};

}  // namespace atualizador::exceptions
