#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

// How the file layer words its failures (IOException), and the system's reasons that go into them.
namespace atualizador::util {

// The system's reason for the last call of this thread that failed: Windows' message with its code
// ("Acesso negado. (5)"), or the text of errno on the host build.
std::string lastErrorText();

// The reason an error code stands for: a Windows error as lastErrorText words it, any other as the
// library does.
std::string errorText(const std::error_code& error);

// "<what>: <path> (<reason>)", as in "Falha ao gravar o arquivo: C:\ERP\a.txt (Disco cheio. (112))".
[[noreturn]] void failOnFile(std::string_view what, const std::filesystem::path& path, std::string_view reason);

// "<action> <path>: <reason>", the path inside the sentence, as the properties file's failures read:
// "Falha ao gravar C:\ERP\zelmari.properties.tmp: Disco cheio. (112)".
[[noreturn]] void failOnAction(std::string_view action, const std::filesystem::path& path, std::string_view reason);

}  // namespace atualizador::util
