#pragma once

#include <string>
#include <string_view>

namespace atualizador::util {

// The system's message text for a Win32 (or HRESULT) error code, from the message table of the
// module named first when given (e.g. L"winhttp.dll") and then from the system's; surrounding
// white space removed; empty when neither has a text for the code.
//
// Some messages hold insert markers ("%1 is not a valid Win32 application.", Wine: "Bad EXE
// format for %1."). They are formatted without arguments (FORMAT_MESSAGE_IGNORE_INSERTS: with a
// guessed argument array FormatMessage reads whatever the message's markers ask for) and each
// marker then becomes `insert`, or is left out with its neighbouring space when `insert` is empty.
std::string systemMessage(unsigned long code, std::string_view insert = {}, const wchar_t* module = nullptr);

// The system's text of a Win32 error code and the code once: "Access is denied. (5)"; "erro 5"
// when the system has no text. Insert markers become `insert` (the file or program that the
// failed call was about) or are left out.
std::string win32ErrorText(unsigned long code, std::string_view insert = {});

// Replaces the insert markers of a message formatted with FORMAT_MESSAGE_IGNORE_INSERTS: "%1" to
// "%99", each with an optional "!printf format!", and the escape "%%".
std::string resolveInserts(std::string_view message, std::string_view insert);

}  // namespace atualizador::util
