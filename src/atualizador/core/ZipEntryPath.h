#pragma once

#include <filesystem>
#include <string>

namespace atualizador::core {

// Where an entry of the package lands: dest resolved with the entry name and normalised ("."
// dropped, ".." removing the component before it; an absolute name stands for itself). It must lie
// in dest, compared component by component under the system's rules (Windows ignores letter case),
// dest itself included; otherwise IOException "Zip traversal: " + the name. A name that is no path
// of the system fails too. dest is taken as given: absolute and normalised.
std::filesystem::path entryDestination(const std::filesystem::path& dest, const std::string& entryName);

}  // namespace atualizador::core
