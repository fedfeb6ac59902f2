#pragma once

#include <filesystem>
#include <string>

namespace atualizador::core {

// Where an entry of the package lands: dest resolved with the entry name and normalised ("."
// dropped, ".." removing the component before it; an absolute name stands for itself). It must lie
// in dest, dest itself included (util::placementIn: whole components, letter case ignored);
// otherwise IOException "Zip traversal: " + the name. A name under dest that Windows would open as
// a device or as a stream fails with an IOException naming the entry, and so does a name that is
// no path of the system. dest is taken as given: absolute and normalised.
std::filesystem::path entryDestination(const std::filesystem::path& dest, const std::string& entryName);

}  // namespace atualizador::core
