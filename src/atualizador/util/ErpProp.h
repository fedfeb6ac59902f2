#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "atualizador/util/Log.h"
#include "atualizador/util/PropertiesKeyOrder.h"
#include "atualizador/util/PropertiesReader.h"
#include "atualizador/util/PropertiesWriter.h"
#include "atualizador/util/PropsClock.h"

namespace atualizador::util {

// The store of the ERP's own properties file, "zelmari.properties" in the base folder. The updater
// only records the state of the installation in "zelmari.updated"; every other entry belongs to the
// ERP and is written back as read. One instance per process, used on the GUI thread.
class ErpProp {
public:
    // Reads the file, or creates it with zelmari.updated=false when it is missing. No failure of
    // reading or writing the file leaves the constructor; they are logged.
    explicit ErpProp(const std::filesystem::path& dir, PropsClock clock = readSystemClock);
    ErpProp(const ErpProp&) = delete;
    ErpProp& operator=(const ErpProp&) = delete;

    // Puts the entry and rewrites the file in the ordered form. I/O failures are logged, not passed on.
    void set(const std::u16string& key, const std::u16string& value);
    void setBool(const std::u16string& key, bool value);

    const std::filesystem::path& path() const { return propsPath; }

    // The keys that the rewritten file places first, in this order.
    static std::vector<std::u16string> defaultPriority();
    static int32_t indexOf(const std::vector<std::u16string>* order, std::u16string_view key) {
        return properties::indexOf(order, key);
    }
    static void writeEntry(std::string& writer, std::u16string_view key, std::u16string_view value) {
        properties::writeEntry(writer, key, value);
    }
    static void writeEscaped(std::string& writer, std::u16string_view text, bool isKey) {
        properties::writeEscaped(writer, text, isKey);
    }
    static char toHex(int value) { return properties::toHex(value); }

    static Logger& log;

private:
    void init();
    void load();
    void save();
    void saveOrdered(const std::vector<std::u16string>& order);

    std::filesystem::path propsPath;
    properties::PropertyMap props;
    std::recursive_mutex lock;
    PropsClock clock;
    // Why init did not read the existing file completely. A rewrite from the partial copy would drop
    // the ERP's entries that were not read (server, database, user), so set then leaves the file alone.
    std::exception_ptr unreadFailure;
};

}  // namespace atualizador::util
