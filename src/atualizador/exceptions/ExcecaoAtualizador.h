#pragma once

#include "atualizador/exceptions/Failure.h"

namespace atualizador::exceptions {

// The updater's own failure for a failed validation. Not an I/O error; it carries a message only.
class ExcecaoAtualizador : public Failure {
public:
    explicit ExcecaoAtualizador(const std::string& message) : Failure(message) {}
    const char* typeName() const noexcept override { return "atualizador.exceptions.ExcecaoAtualizador"; }
};

}  // namespace atualizador::exceptions
