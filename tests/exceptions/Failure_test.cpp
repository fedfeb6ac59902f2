/*
 * Builds a write failure with a cause and a later close failure, and checks the text describeChain
 * gives for them.
 */
#include "atualizador/exceptions/Failure.h"

#include <gtest/gtest.h>

#include "atualizador/exceptions/IOException.h"

using atualizador::exceptions::describeChain;
using atualizador::exceptions::Failure;
using atualizador::exceptions::IOException;

namespace {

TEST(FailureTest, ASuppressedFailureFollowsTheLineOfTheOneThatLeft) {
    std::exception_ptr failure;
    try {
        try {
            throw IOException("Falha ao gravar o arquivo: C:\\x", std::make_exception_ptr(IOException("disco cheio")));
        } catch (Failure& leaving) {
            // What a close while leaving would add: the first failure keeps precedence.
            leaving.addSuppressed(std::make_exception_ptr(IOException("Falha ao fechar o arquivo: C:\\x")));
            // A bare throw passes on the same object with its suppressed failure; "throw leaving"
            // would copy it as a plain Failure and lose the IOException type.
            throw;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // The suppressed line comes before the cause.
    EXPECT_EQ(describeChain(failure),
              "atualizador.exceptions.IOException: Falha ao gravar o arquivo: C:\\x\n"
              "Suppressed: atualizador.exceptions.IOException: Falha ao fechar o arquivo: C:\\x\n"
              "Caused by: atualizador.exceptions.IOException: disco cheio");
}

}  // namespace
