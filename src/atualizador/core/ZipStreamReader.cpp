#include "atualizador/core/ZipStreamReader.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "atualizador/core/ZipTime.h"
#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/Utf8.h"

namespace atualizador::core {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kDescriptorSignature = 0x08074b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::uint32_t kZip64Marker = 0xffffffff;
constexpr int kStored = 0;
constexpr int kDeflated = 8;
constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDescriptor = 0x0008;
constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraNtfs = 0x000a;
constexpr std::uint16_t kExtraTimestamp = 0x5455;
constexpr std::size_t kSkipBufferSize = 32768;

std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t le32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint64_t le64(const std::uint8_t* p) { return le32(p) | static_cast<std::uint64_t>(le32(p + 4)) << 32; }

std::string hex32(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

struct HeaderExtras {
    bool zip64 = false;
    std::optional<std::uint64_t> zip64Size;
    std::optional<std::uint64_t> zip64Compressed;
    std::optional<std::int64_t> ntfsMillis;
    std::optional<std::int64_t> timestampMillis;
};

// Extra fields of a local header. A field whose length runs past the end stops the walk, as the
// fields before it are still sound.
HeaderExtras parseExtras(std::string_view extra, bool sizeMarked, bool compressedMarked) {
    HeaderExtras out;
    const auto* data = reinterpret_cast<const std::uint8_t*>(extra.data());
    std::size_t offset = 0;
    while (offset + 4 <= extra.size()) {
        const std::uint16_t id = le16(data + offset);
        const std::size_t size = le16(data + offset + 2);
        const std::uint8_t* field = data + offset + 4;
        if (offset + 4 + size > extra.size()) break;
        switch (id) {
            case kExtraZip64: {
                out.zip64 = true;
                // A local header's ZIP64 field holds both sizes, uncompressed first; a short one
                // holds those that the header marks, in that order.
                if (size >= 16) {
                    out.zip64Size = le64(field);
                    out.zip64Compressed = le64(field + 8);
                } else {
                    std::size_t at = 0;
                    if (sizeMarked && at + 8 <= size) {
                        out.zip64Size = le64(field + at);
                        at += 8;
                    }
                    if (compressedMarked && at + 8 <= size) out.zip64Compressed = le64(field + at);
                }
                break;
            }
            case kExtraNtfs: {
                // 4 reserved bytes, then tagged attributes; tag 1 holds mtime, atime, ctime.
                std::size_t at = 4;
                while (at + 4 <= size) {
                    const std::uint16_t tag = le16(field + at);
                    const std::size_t tagSize = le16(field + at + 2);
                    if (at + 4 + tagSize > size) break;
                    if (tag == 1 && tagSize >= 8) out.ntfsMillis = ziptime::ntfsToMillis(le64(field + at + 4));
                    at += 4 + tagSize;
                }
                break;
            }
            case kExtraTimestamp:
                // Flags, then a signed 32-bit Unix mtime when bit 0 is set.
                if (size >= 5 && (field[0] & 1)) {
                    out.timestampMillis = ziptime::unixToMillis(static_cast<std::int32_t>(le32(field + 1)));
                }
                break;
            default:
                break;
        }
        offset += 4 + size;
    }
    return out;
}

}  // namespace

void ZipStreamReader::InflateEnd::operator()(z_stream_s* stream) const noexcept {
    inflateEnd(stream);
    delete stream;
}

ZipStreamReader::ZipStreamReader(ByteSource& source) : source_(source) {}
ZipStreamReader::~ZipStreamReader() = default;

void ZipStreamReader::damaged(const std::string& what) {
    state_ = State::End;
    std::string where = entry_.name.empty() ? std::string() : " (entrada " + entry_.name + ")";
    throw exceptions::IOException("Pacote ZIP inválido" + where + ": " + what);
}

std::size_t ZipStreamReader::fillUpTo(std::size_t need) {
    if (buffered() >= need) return buffered();
    if (position_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + position_, buffered());
        end_ -= position_;
        position_ = 0;
    }
    while (end_ < need) {
        std::size_t got = source_.read(buffer_.data() + end_, buffer_.size() - end_);
        if (got == 0) break;
        end_ += got;
    }
    return buffered();
}

bool ZipStreamReader::refill() {
    position_ = 0;
    end_ = source_.read(buffer_.data(), buffer_.size());
    return end_ > 0;
}

void ZipStreamReader::take(std::string& out, std::size_t size) {
    out.clear();
    while (out.size() < size) {
        if (buffered() == 0 && !refill()) damaged("cabeçalho local truncado");
        std::size_t n = std::min(size - out.size(), buffered());
        out.append(reinterpret_cast<const char*>(buffer_.data() + position_), n);
        position_ += n;
    }
}

const ZipEntry* ZipStreamReader::nextEntry() {
    try {
        if (state_ == State::InEntry) skipRest();
        if (state_ == State::End) return nullptr;
        return readHeader();
    } catch (...) {
        state_ = State::End;
        throw;
    }
}

const ZipEntry* ZipStreamReader::readHeader() {
    entry_ = ZipEntry{};
    if (fillUpTo(4) < 4 || le32(buffer_.data() + position_) != kLocalHeaderSignature) {
        state_ = State::End;
        return nullptr;
    }
    if (fillUpTo(kLocalHeaderSize) < kLocalHeaderSize) damaged("cabeçalho local truncado");
    const std::uint8_t* h = buffer_.data() + position_;
    const std::uint16_t flags = le16(h + 6);
    method_ = le16(h + 8);
    const std::uint16_t dosTime = le16(h + 10);
    const std::uint16_t dosDate = le16(h + 12);
    const std::uint32_t crc = le32(h + 14);
    const std::uint32_t compressed = le32(h + 18);
    const std::uint32_t size = le32(h + 22);
    const std::size_t nameLength = le16(h + 26);
    const std::size_t extraLength = le16(h + 28);
    position_ += kLocalHeaderSize;

    std::string name;
    std::string extra;
    take(name, nameLength);
    take(extra, extraLength);
    // The name is UTF-8 whatever the language-encoding flag says.
    if (!util::isValidUtf8(name)) damaged("nome de entrada que não é UTF-8 válido");
    entry_.name = std::move(name);
    entry_.directory = !entry_.name.empty() && entry_.name.back() == '/';

    if (flags & kFlagEncrypted) damaged("entrada criptografada não é suportada");
    if (method_ != kStored && method_ != kDeflated) damaged("método de compressão não suportado: " + std::to_string(method_));

    const HeaderExtras extras = parseExtras(extra, size == kZip64Marker, compressed == kZip64Marker);
    zip64_ = extras.zip64;
    descriptor_ = (flags & kFlagDescriptor) != 0;
    if (descriptor_) {
        // The header's CRC-32 and sizes are placeholders then; the data decides where it ends, which
        // only deflated data can do.
        if (method_ == kStored) damaged("entrada sem compressão cujo tamanho só o descritor de dados informa");
        entry_.declaredSize = -1;
    } else {
        expectedCrc_ = crc;
        expectedSize_ = size;
        expectedCompressed_ = compressed;
        if (size == kZip64Marker) {
            if (!extras.zip64Size) damaged("campo ZIP64 ausente");
            expectedSize_ = *extras.zip64Size;
        }
        if (compressed == kZip64Marker) {
            if (!extras.zip64Compressed) damaged("campo ZIP64 ausente");
            expectedCompressed_ = *extras.zip64Compressed;
        }
        if (expectedSize_ > static_cast<std::uint64_t>(INT64_MAX)) damaged("tamanho inválido");
        if (method_ == kStored && expectedCompressed_ != expectedSize_) {
            damaged("tamanhos de entrada sem compressão diferentes (" + std::to_string(expectedCompressed_) + " e " +
                    std::to_string(expectedSize_) + ")");
        }
        entry_.declaredSize = static_cast<std::int64_t>(expectedSize_);
    }

    // NTFS wins over the extended timestamp when a header has both: it is what Windows itself
    // recorded, to 100 ns, while the extended timestamp holds whole seconds. Either wins over the
    // DOS fields, which have two-second steps and no zone.
    if (extras.ntfsMillis) {
        entry_.timeMillis = *extras.ntfsMillis;
    } else if (extras.timestampMillis) {
        entry_.timeMillis = *extras.timestampMillis;
    } else {
        entry_.timeMillis = ziptime::dosToMillis(dosDate, dosTime);
    }

    compressedRead_ = 0;
    produced_ = 0;
    crc_ = 0;
    if (method_ == kDeflated) {
        if (!inflater_) {
            auto stream = new z_stream{};
            if (inflateInit2(stream, -MAX_WBITS) != Z_OK) {
                delete stream;
                damaged("zlib não pôde iniciar");
            }
            inflater_.reset(stream);
        } else if (inflateReset(inflater_.get()) != Z_OK) {
            damaged("zlib não pôde reiniciar");
        }
    }
    state_ = State::InEntry;
    return &entry_;
}

std::size_t ZipStreamReader::read(std::uint8_t* out, std::size_t size) {
    if (state_ != State::InEntry || size == 0) return 0;
    try {
        return method_ == kStored ? readStored(out, size) : readDeflated(out, size);
    } catch (...) {
        state_ = State::End;
        throw;
    }
}

std::size_t ZipStreamReader::readStored(std::uint8_t* out, std::size_t size) {
    std::size_t total = 0;
    while (total < size && produced_ < expectedSize_) {
        if (buffered() == 0 && !refill()) damaged("fim inesperado dos dados");
        std::size_t n = std::min<std::uint64_t>({size - total, buffered(), expectedSize_ - produced_});
        std::memcpy(out + total, buffer_.data() + position_, n);
        position_ += n;
        total += n;
        produced_ += n;
    }
    compressedRead_ = produced_;
    crc_ = static_cast<std::uint32_t>(crc32_z(crc_, out, total));
    if (produced_ == expectedSize_) finishEntry();
    return total;
}

std::size_t ZipStreamReader::readDeflated(std::uint8_t* out, std::size_t size) {
    z_stream& z = *inflater_;
    const uInt outSize = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    z.next_out = out;
    z.avail_out = outSize;
    for (;;) {
        std::size_t available = buffered();
        if (!descriptor_) available = std::min<std::uint64_t>(available, expectedCompressed_ - compressedRead_);
        z.next_in = buffer_.data() + position_;
        z.avail_in = static_cast<uInt>(available);
        const int result = inflate(&z, Z_NO_FLUSH);
        const std::size_t consumed = available - z.avail_in;
        position_ += consumed;
        compressedRead_ += consumed;
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            damaged(std::string("dados compactados inválidos (") + (z.msg ? z.msg : "zlib " + std::to_string(result)) + ")");
        }
        const std::size_t produced = outSize - z.avail_out;
        if (result == Z_STREAM_END || z.avail_out == 0) {
            crc_ = static_cast<std::uint32_t>(crc32_z(crc_, out, produced));
            produced_ += produced;
            if (!descriptor_ && produced_ > expectedSize_) {
                damaged("tamanho inválido (esperado " + std::to_string(expectedSize_) + ", obtido mais)");
            }
            if (result == Z_STREAM_END) finishEntry();
            return produced;
        }
        // Inflate wants more input.
        if (!descriptor_ && compressedRead_ == expectedCompressed_) {
            damaged("tamanho compactado inválido (os dados continuam além de " + std::to_string(expectedCompressed_) +
                    " bytes)");
        }
        if (buffered() == 0 && !refill()) damaged("fim inesperado dos dados compactados");
    }
}

void ZipStreamReader::finishEntry() {
    if (descriptor_) {
        readDescriptor();
    } else {
        if (compressedRead_ != expectedCompressed_) {
            damaged("tamanho compactado inválido (esperado " + std::to_string(expectedCompressed_) + ", obtido " +
                    std::to_string(compressedRead_) + ")");
        }
        if (produced_ != expectedSize_) {
            damaged("tamanho inválido (esperado " + std::to_string(expectedSize_) + ", obtido " + std::to_string(produced_) +
                    ")");
        }
    }
    if (crc_ != expectedCrc_) damaged("CRC-32 inválido (esperado " + hex32(expectedCrc_) + ", obtido " + hex32(crc_) + ")");
    state_ = State::BetweenEntries;
}

void ZipStreamReader::readDescriptor() {
    // The descriptor comes with or without its signature, with 4-byte or (ZIP64) 8-byte sizes. The
    // sizes just counted tell the forms apart; the form the header announces is tried first.
    const std::size_t available = fillUpTo(24);
    const std::uint8_t* d = buffer_.data() + position_;
    const bool signature = available >= 4 && le32(d) == kDescriptorSignature;
    const bool mustBeWide = compressedRead_ > kZip64Marker || produced_ > kZip64Marker;
    const bool widthOrder[2] = {zip64_ || mustBeWide, !(zip64_ || mustBeWide)};
    for (bool withSignature : {true, false}) {
        if (withSignature && !signature) continue;
        for (bool wide : widthOrder) {
            const std::size_t start = withSignature ? 4 : 0;
            const std::size_t length = start + 4 + (wide ? 16 : 8);
            if (available < length) continue;
            const std::uint32_t crc = le32(d + start);
            const std::uint64_t compressed = wide ? le64(d + start + 4) : le32(d + start + 4);
            const std::uint64_t size = wide ? le64(d + start + 12) : le32(d + start + 8);
            if (compressed == compressedRead_ && size == produced_) {
                expectedCrc_ = crc;
                position_ += length;
                return;
            }
        }
    }
    damaged("descritor de dados ausente ou com tamanhos diferentes dos dados (" + std::to_string(compressedRead_) +
            " bytes compactados, " + std::to_string(produced_) + " bytes)");
}

void ZipStreamReader::skipRest() {
    if (!skipBuffer_) skipBuffer_ = std::make_unique<std::uint8_t[]>(kSkipBufferSize);
    while (state_ == State::InEntry) read(skipBuffer_.get(), kSkipBufferSize);
}

}  // namespace atualizador::core
