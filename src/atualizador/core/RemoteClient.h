#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace atualizador::core {

// The update API as the stages see it. ClienteApi is the implementation; each use gets a new
// client from the run's factory.
class RemoteClient {
public:
    // One row of the library listing.
    class RemoteJar {
    public:
        RemoteJar(std::optional<std::string> name, std::int64_t size) : name_(std::move(name)), size_(size) {}
        const std::optional<std::string>& name() const { return name_; }
        std::int64_t size() const { return size_; }
        bool operator==(const RemoteJar&) const = default;
        // "RemoteJar[name=a.jar, size=10]"; an absent name reads "null".
        std::string toString() const;

    private:
        std::optional<std::string> name_;
        std::int64_t size_;
    };

    // Called once per chunk written to the target, with that chunk's byte count.
    using ChunkCallback = std::function<void(std::int64_t)>;

    virtual ~RemoteClient() = default;

    // The server's listing of "sistema/lib", in the server's order. Fails with an IOException.
    virtual std::vector<RemoteJar> listLibFolderWithSize() = 0;
    // Fetches the file at the remote path into the target. Fails with an IOException; the target
    // may then hold a partial file.
    virtual void downloadFile(const std::string& remotePath, const std::filesystem::path& target,
                              const ChunkCallback& onChunk) = 0;
    void downloadFile(const std::string& remotePath, const std::filesystem::path& target) {
        downloadFile(remotePath, target, [](std::int64_t) {});
    }
    virtual void close() = 0;
};

}  // namespace atualizador::core

template <>
struct std::hash<atualizador::core::RemoteClient::RemoteJar> {
    size_t operator()(const atualizador::core::RemoteClient::RemoteJar& jar) const noexcept {
        size_t h = jar.name() ? std::hash<std::string>()(*jar.name()) : 0x9e3779b9u;
        return h ^ (std::hash<std::int64_t>()(jar.size()) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
    }
};
