#include "atualizador/core/RemoteClient.h"

namespace atualizador::core {

std::string RemoteClient::RemoteJar::toString() const {
    return "RemoteJar[name=" + name_.value_or("null") + ", size=" + std::to_string(size_) + "]";
}

}  // namespace atualizador::core
