#pragma once

#include <filesystem>

// Where a name that comes from outside (the server's library listing, an entry of the update
// package) lands against the folder it is meant for, by Windows' rules for names. Plain C++ with
// one call into the system, so that the package extraction also builds for the host (fuzzing,
// benchmarks).
namespace atualizador::util {

enum class Placement {
    Outside,  // not below the folder
    Folder,   // the folder itself
    Inside,   // below the folder, every name under it an ordinary file name
    Device,   // below the folder, but a name under it is one that Windows opens as a device
    Stream,   // below the folder, but a name under it holds ':' (an alternate data stream)
};

// `path` against `folder`, both taken as given (normalise them first): whole components, '/' and
// '\' alike, a trailing separator ignored, components compared by sameName. A ".." under the
// folder counts as leaving it. The first component under the folder that is a device or a stream
// name decides.
Placement placementIn(const std::filesystem::path& folder, const std::filesystem::path& path);

// Whether two names are one name to NTFS: ordinal comparison ignoring case, '/' and '\' alike.
// The host build (fuzzing, benchmarks) compares exactly, as its file systems do.
bool sameName(const std::filesystem::path& a, const std::filesystem::path& b);

// Whether Windows opens a file of this name as a device, in any folder: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM1-COM9 and LPT1-LPT9, in any case, the digit also as ¹, ² or ³ (Windows'
// documentation counts those as digits there; Wine 8 does not). The name counts up to its first
// '.' and without the blanks at its end: under Wine 8, GetFullPathNameW turns C:\dir\ followed by
// "nul.txt", "nul .txt", "CON.", "AUX.JAR " or "conin$.jar" into a device path (\\.\nul), while
// " nul", "nula.txt", "COM0" and "COM10" stay files. Windows 11 is reported to take the forms with
// an extension as plain files; refusing them there costs nothing.
bool isDeviceName(const std::filesystem::path& name);

}  // namespace atualizador::util
