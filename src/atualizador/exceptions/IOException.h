#pragma once

#include "atualizador/exceptions/Failure.h"

namespace atualizador::exceptions {

// The failure kind of every file and network operation.
class IOException : public Failure {
public:
    using Failure::Failure;
    const char* typeName() const noexcept override { return "atualizador.exceptions.IOException"; }
};

}  // namespace atualizador::exceptions
