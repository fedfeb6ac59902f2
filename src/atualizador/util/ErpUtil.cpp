#include "atualizador/util/ErpUtil.h"

#include <filesystem>
#include <system_error>

#include "atualizador/util/Paths.h"

namespace atualizador::util {

const std::string& ErpUtil::AMERICA_SAO_PAULO() {
    static const std::string zone = "America/Sao_Paulo";
    return zone;
}

const std::string& ErpUtil::PASTA_LOCAL_APP() {
    static const std::string folder = [] {
        std::error_code ec;
        return pathText(std::filesystem::current_path(ec)) + "\\";
    }();
    return folder;
}

}  // namespace atualizador::util
