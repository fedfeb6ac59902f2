#pragma once

#include <memory>
#include <string>
#include <vector>

#include "atualizador/core/CliConfig.h"
#include "atualizador/util/Log.h"

namespace atualizador {

namespace util {
class ErpProp;
}

// The program's entry: reads the command line, applies the log level and the UI scale, and hands
// the rest of the start-up over to the GUI thread.
class Principal {
public:
    // Arguments without the program name. Fails (before any window) when --path is not a path.
    static void main(const std::vector<std::wstring>& args);
    // The updater's version from the built-in version record; "0.0" when it cannot be read.
    static std::string getVersao();
    // The version text of a version record's contents (the rules of getVersao). A record that breaks
    // the properties grammar throws util::PropertiesFormatError.
    static std::string versionFromRecord(const std::string& record);

    static util::Logger& log;
    // The one properties store of the process: created by the start-up body on the GUI thread,
    // before the window; absent until then.
    static std::unique_ptr<util::ErpProp> EProp;

private:
    static void startUp(const core::CliConfig& config);
};

}  // namespace atualizador
