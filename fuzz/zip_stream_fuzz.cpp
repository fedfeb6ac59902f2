// libFuzzer target for the package reader: any bytes must give entries or an IOException, never a
// crash, a hang or an entry whose data disagrees with its declared size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

#include "atualizador/core/ByteSource.h"
#include "atualizador/core/ZipEntryPath.h"
#include "atualizador/core/ZipStreamReader.h"
#include "atualizador/exceptions/IOException.h"

namespace {

using atualizador::core::ByteSource;

// Hands the input out in pieces of a chosen size, so that headers, data and descriptors straddle
// the reader's buffer in every way.
class ChunkedSource : public ByteSource {
public:
    ChunkedSource(const std::uint8_t* data, std::size_t size, std::size_t chunk) : inner_(data, size), chunk_(chunk) {}
    std::size_t read(std::uint8_t* buffer, std::size_t size) override {
        return inner_.read(buffer, size < chunk_ ? size : chunk_);
    }

private:
    atualizador::core::MemoryByteSource inner_;
    std::size_t chunk_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // First byte: how the source splits its reads and how much each read of entry data asks for.
    static const std::size_t chunks[] = {1, 3, 7, 30, 512, 4096, 8191, 65536};
    static const std::size_t reads[] = {7, 61, 1000, 8192, 30000, 65536, 65537, 200000};
    const std::size_t chunk = chunks[data[0] & 7];
    const std::size_t readSize = reads[(data[0] >> 3) & 7];
    ChunkedSource source(data + 1, size - 1, chunk);
    static std::uint8_t out[200000];
    // A few KiB of deflate data can stand for gigabytes; past this much output an input is done.
    constexpr std::int64_t kOutputLimit = 1 << 20;
    std::int64_t output = 0;
    try {
        atualizador::core::ZipStreamReader reader(source);
        int entries = 0;
        while (const atualizador::core::ZipEntry* entry = reader.nextEntry()) {
            try {
                (void)atualizador::core::entryDestination("/dest", entry->name);
            } catch (const atualizador::exceptions::IOException&) {
            }
            const std::int64_t declared = entry->declaredSize;
            std::int64_t total = 0;
            // Every other entry is left unread, for nextEntry to read past.
            if (++entries % 2 == 1) {
                while (std::size_t n = reader.read(out, readSize)) {
                    total += static_cast<std::int64_t>(n);
                    if ((output += static_cast<std::int64_t>(n)) > kOutputLimit) return 0;
                }
                if (declared >= 0 && total != declared) std::abort();
                if (reader.read(out, readSize) != 0) std::abort();
            }
        }
        if (reader.nextEntry() != nullptr) std::abort();
    } catch (const atualizador::exceptions::IOException&) {
    }
    return 0;
}
