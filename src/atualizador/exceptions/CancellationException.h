#pragma once

#include "atualizador/exceptions/Failure.h"

namespace atualizador::exceptions {

// The outcome of a background task that was cancelled before its work ended.
class CancellationException : public Failure {
public:
    CancellationException() : Failure("") {}
    const char* typeName() const noexcept override { return "atualizador.exceptions.CancellationException"; }
};

}  // namespace atualizador::exceptions
