#include "atualizador/core/FileByteSource.h"

#include "atualizador/util/Interruption.h"
#include "atualizador/util/Paths.h"

namespace atualizador::core {

std::size_t FileByteSource::read(std::uint8_t* buffer, std::size_t size) {
    if (util::isInterrupted()) {
        throw util::interruptedIOException("Leitura interrompida: " + util::pathText(file_.path()));
    }
    return file_.read(buffer, size);
}

}  // namespace atualizador::core
