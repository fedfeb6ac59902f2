#pragma once

#include "atualizador/exceptions/Failure.h"

namespace atualizador::exceptions {

// Raised where a wait notices that its thread was interrupted (the user cancelled the run).
class InterruptedException : public Failure {
public:
    InterruptedException() : Failure("") {}
    using Failure::Failure;
    const char* typeName() const noexcept override { return "atualizador.exceptions.InterruptedException"; }
};

}  // namespace atualizador::exceptions
