#include "atualizador/remote/WinHttpError.h"

#include <windows.h>
#include <winhttp.h>

#include "atualizador/util/SystemMessage.h"

namespace atualizador::remote {

namespace {

// The errors a client meets in practice, in the program's language; the system's message tables
// give the rest (in the machine's language, when it has them at all).
const char* knownText(unsigned long code) {
    switch (code) {
        case ERROR_WINHTTP_TIMEOUT: return "Tempo limite esgotado";
        case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "Nome do servidor não resolvido";
        case ERROR_WINHTTP_CANNOT_CONNECT: return "Não foi possível conectar ao servidor";
        case ERROR_WINHTTP_CONNECTION_ERROR: return "Conexão com o servidor encerrada ou reiniciada";
        case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "Resposta inválida do servidor";
        case ERROR_WINHTTP_SECURE_FAILURE: return "Falha de segurança na conexão TLS (certificado não confiável ou inválido)";
        case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "Erro no canal seguro (TLS)";
        case ERROR_WINHTTP_SECURE_INVALID_CA: return "Certificado emitido por autoridade não confiável";
        case ERROR_WINHTTP_SECURE_CERT_CN_INVALID: return "Certificado não corresponde ao nome do servidor";
        case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID: return "Certificado fora da validade";
        case ERROR_WINHTTP_SECURE_INVALID_CERT: return "Certificado inválido";
        case ERROR_WINHTTP_SECURE_CERT_REVOKED: return "Certificado revogado";
        case ERROR_WINHTTP_OPERATION_CANCELLED: return "Operação cancelada";
        case ERROR_WINHTTP_INTERNAL_ERROR: return "Erro interno do cliente HTTP";
        case ERROR_WINHTTP_REDIRECT_FAILED: return "Redirecionamento não seguido";
        case ERROR_WINHTTP_HEADER_NOT_FOUND: return "Cabeçalho ausente";
        case ERROR_NOT_ENOUGH_MEMORY: return "Memória insuficiente";
        default: return nullptr;
    }
}

}  // namespace

std::string winHttpErrorText(unsigned long code) {
    std::string text;
    if (const char* known = knownText(code)) {
        text = known;
    } else {
        text = util::systemMessage(code, {}, L"winhttp.dll");
        if (text.empty()) text = "Erro de comunicação HTTP";
    }
    return text + " (" + std::to_string(code) + ")";
}

}  // namespace atualizador::remote
