#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace atualizador::core {

// Where a stream reader takes its bytes from. read() fills up to `size` bytes and answers how many;
// 0 only at the end of the input. Failures are exceptions (IOException).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::size_t read(std::uint8_t* buffer, std::size_t size) = 0;
};

// Bytes already in memory (the fuzz target and tests read packages this way).
class MemoryByteSource : public ByteSource {
public:
    MemoryByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t read(std::uint8_t* buffer, std::size_t size) override {
        std::size_t n = std::min(size, size_ - position_);
        if (n > 0) std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return n;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace atualizador::core
