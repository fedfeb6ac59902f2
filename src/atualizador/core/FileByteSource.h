#pragma once

#include <filesystem>

#include "atualizador/core/ByteSource.h"
#include "atualizador/util/FileReader.h"

namespace atualizador::core {

// A file as the stream reader's input (util::FileReader). A read on an interrupted thread fails:
// IOException "Leitura interrompida: <file>" whose cause is the interruption.
class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(const std::filesystem::path& file) : file_(file) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override;
    void close() { file_.close(); }

private:
    util::FileReader file_;
};

}  // namespace atualizador::core
