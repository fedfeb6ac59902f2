#pragma once

#include "atualizador/exceptions/Failure.h"

namespace atualizador::util {

// A properties text that breaks the grammar (a "\u" without its four hexadecimal digits).
class PropertiesFormatError : public exceptions::Failure {
public:
    using Failure::Failure;
    const char* typeName() const noexcept override { return "atualizador.util.PropertiesFormatError"; }
};

}  // namespace atualizador::util
