#include "atualizador/util/ErpProp.h"

#include <algorithm>
#include <set>

#include "atualizador/exceptions/IOException.h"
#include "atualizador/util/FileAttributes.h"
#include "atualizador/util/Folders.h"
#include "atualizador/util/Paths.h"
#include "atualizador/util/PropertiesFormatError.h"
#include "atualizador/util/WholeFile.h"
#include "atualizador/util/PropsHeaderDates.h"

namespace fs = std::filesystem;

namespace atualizador::util {

Logger& ErpProp::log = Logger::get("atualizador.util.ErpProp");

namespace {

constexpr std::u16string_view kUpdatedKey = u"zelmari.updated";

// Entries read from text put into the map; a later entry replaces an earlier one.
void putAll(properties::PropertyMap& props, const properties::PropertyMap& entries) {
    for (const auto& [key, value] : entries) props.insert_or_assign(key, value);
}

}  // namespace

ErpProp::ErpProp(const fs::path& dir, PropsClock clock)
    : propsPath(absoluteNormal(dir / L"zelmari.properties")), clock(std::move(clock)) {
    init();
}

std::vector<std::u16string> ErpProp::defaultPriority() {
    return {u"host.name",       u"host.port",   u"host.database",   u"host.user",
            u"zelmari.updated", u"zelmari.dev", u"zelmari.usuario", u"zelmari.empresa"};
}

void ErpProp::init() {
    bool fileMissing = false;
    auto failed = [&](const exceptions::Failure& failure) {
        log.error(std::current_exception(), "Falha ao iniciar propriedades em {}: {}", pathText(propsPath),
                  failure.what());
        if (!fileMissing) unreadFailure = std::current_exception();
    };
    try {
        if (propsPath.has_parent_path()) createFolders(propsPath.parent_path());
        if (sizeIfExists(propsPath) >= 0) {
            load();
        } else {
            fileMissing = true;
            props.insert_or_assign(std::u16string(kUpdatedKey), u"false");
            save();
        }
    } catch (const exceptions::IOException& e) {
        failed(e);
    } catch (const PropertiesFormatError& e) {
        failed(e);
    }
}

void ErpProp::load() {
    std::lock_guard guard(lock);
    ScopedFileHandle file = openForReading(propsPath);
    props.clear();
    std::string bytes;
    try {
        readAll(file.get(), propsPath, bytes);
    } catch (const exceptions::IOException&) {
        putAll(props, properties::read(properties::completeLines(bytes)).entries);
        throw;
    }
    properties::ReadResult text = properties::read(bytes);
    putAll(props, text.entries);
    if (text.formatError) throw PropertiesFormatError(*text.formatError);
}

void ErpProp::save() {
    std::lock_guard guard(lock);
    std::string text = "#Zelmari Atualizador\r\n#";
    text += creationDateText(clock());
    text += "\r\n";
    for (const auto& [key, value] : props) properties::writeEntry(text, key, value, "\r\n");
    replaceWhole(propsPath, text);
}

void ErpProp::set(const std::u16string& key, const std::u16string& value) {
    std::lock_guard guard(lock);
    props.insert_or_assign(key, value);
    if (unreadFailure) {
        log.error(unreadFailure,
                  "Propriedades não gravadas em {}: o arquivo não foi lido por completo ao iniciar, e regravá-lo "
                  "perderia as entradas que não foram lidas",
                  pathText(propsPath));
        return;
    }
    try {
        saveOrdered(defaultPriority());
    } catch (const exceptions::IOException& e) {
        log.error(std::current_exception(), "Erro ao salvar propriedades em {}: {}", pathText(propsPath), e.what());
    }
}

void ErpProp::setBool(const std::u16string& key, bool value) { set(key, value ? u"true" : u"false"); }

void ErpProp::saveOrdered(const std::vector<std::u16string>& order) {
    std::lock_guard guard(lock);
    std::vector<std::u16string> keys;
    keys.reserve(props.size());
    for (const auto& entry : props) keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end(), properties::KeyComparator(&order));

    const std::set<std::u16string> listed(order.begin(), order.end());
    std::string text = "#";
    text += headerDateText(clock());
    text += '\n';
    size_t listedWritten = 0;
    for (const auto& key : keys) {
        if (!listed.count(key)) continue;
        properties::writeEntry(text, key, props.at(key));
        ++listedWritten;
    }
    if (listedWritten > 0 && listedWritten < keys.size()) text += "\n";
    for (const auto& key : keys) {
        if (!listed.count(key)) properties::writeEntry(text, key, props.at(key));
    }
    replaceWhole(propsPath, text);
}

}  // namespace atualizador::util
