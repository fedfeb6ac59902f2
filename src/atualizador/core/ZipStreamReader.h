#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "atualizador/core/ByteSource.h"
#include "atualizador/core/ZipEntry.h"

struct z_stream_s;

namespace atualizador::core {

// Reads a ZIP archive as a stream: the local file headers in file order, each followed by its data
// (stored or deflated) and perhaps a data descriptor. The central directory is never read, so the
// input can be of any size and memory stays bounded by the read buffer and the inflate state.
//
// Each entry's CRC-32 and sizes are checked when its data ends. Damaged data, an unsupported
// method or a stored entry whose size only a data descriptor gives fail with IOException. Input that
// does not go on with a local file header ends the entries without a failure.
class ZipStreamReader {
public:
    static constexpr std::size_t kBufferSize = 8192;

    explicit ZipStreamReader(ByteSource& source);
    ~ZipStreamReader();
    ZipStreamReader(const ZipStreamReader&) = delete;
    ZipStreamReader& operator=(const ZipStreamReader&) = delete;

    // The next entry, after reading past (and checking) whatever is left of the current one; null
    // when no entry is left. The entry stays valid until the next call.
    const ZipEntry* nextEntry();

    // Up to `size` bytes of the current entry's uncompressed data; 0 at its end, once its CRC-32 and
    // sizes have been checked.
    std::size_t read(std::uint8_t* out, std::size_t size);

private:
    enum class State { BetweenEntries, InEntry, End };
    struct InflateEnd {
        void operator()(z_stream_s* stream) const noexcept;
    };

    const ZipEntry* readHeader();
    std::size_t readStored(std::uint8_t* out, std::size_t size);
    std::size_t readDeflated(std::uint8_t* out, std::size_t size);
    void finishEntry();
    void readDescriptor();
    void skipRest();

    // Buffer management: bytes [position_, end_) of buffer_ are read but not yet used.
    std::size_t buffered() const { return end_ - position_; }
    std::size_t fillUpTo(std::size_t need);  // compacts and reads until `need` bytes or the end of input
    bool refill();                           // reads more into an empty buffer; false at the end of input
    void take(std::string& out, std::size_t size);

    [[noreturn]] void damaged(const std::string& what);

    ByteSource& source_;
    std::array<std::uint8_t, kBufferSize> buffer_{};
    std::size_t position_ = 0;
    std::size_t end_ = 0;

    State state_ = State::BetweenEntries;
    ZipEntry entry_;
    std::unique_ptr<z_stream_s, InflateEnd> inflater_;
    std::unique_ptr<std::uint8_t[]> skipBuffer_;

    // The current entry.
    int method_ = 0;
    bool descriptor_ = false;  // sizes and CRC-32 follow the data
    bool zip64_ = false;       // the header has a ZIP64 field: a descriptor then has 8-byte sizes
    std::uint32_t expectedCrc_ = 0;
    std::uint64_t expectedCompressed_ = 0;
    std::uint64_t expectedSize_ = 0;
    std::uint64_t compressedRead_ = 0;
    std::uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;
};

}  // namespace atualizador::core
