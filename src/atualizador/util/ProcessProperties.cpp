#include "atualizador/util/ProcessProperties.h"

#include <map>
#include <mutex>

namespace atualizador::util::ProcessProperties {

namespace {
std::mutex mutex;
std::map<std::string, std::string>& values() {
    static std::map<std::string, std::string> instance;
    return instance;
}
}  // namespace

void set(const std::string& name, const std::string& value) {
    std::lock_guard lock(mutex);
    values()[name] = value;
}

void clear(const std::string& name) {
    std::lock_guard lock(mutex);
    values().erase(name);
}

std::optional<std::string> get(const std::string& name) {
    std::lock_guard lock(mutex);
    auto it = values().find(name);
    if (it == values().end()) return std::nullopt;
    return it->second;
}

}  // namespace atualizador::util::ProcessProperties
