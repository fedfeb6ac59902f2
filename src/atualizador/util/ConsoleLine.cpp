#include "atualizador/util/ConsoleLine.h"

#include <mutex>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace atualizador::util {

namespace {

#if defined(_WIN32)
constexpr std::string_view kLineEnd = "\r\n";
#else
constexpr std::string_view kLineEnd = "\n";
#endif

std::mutex& writing() {
    static std::mutex lock;
    return lock;
}

// The C runtime writes an unbuffered stream (stdout and stderr on a terminal, stderr always) a
// character at a time, and Wine's console sends each character to the terminal on its own, between
// cursor hide and show sequences: 26 ms per 130-byte line, against 0.27 ms for the same line in one
// WriteFile (measured, 300 lines on a pseudo-terminal; both about 2 us into a pipe). So the line
// goes to the standard handle directly, as spdlog's console sink does on Windows. The handle is
// asked for each time: tests and callers may redirect it.
void writeWhole(std::FILE* stream, const std::string& text) {
#if defined(_WIN32)
    // A GUI program started without standard handles has none (nullptr), and a console program
    // may have an invalid one.
    HANDLE handle = ::GetStdHandle(stream == stderr ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        DWORD written = 0;
        if (!::WriteFile(handle, data, static_cast<DWORD>(left), &written, nullptr) || written == 0) return;
        data += written;
        left -= written;
    }
#else
    int descriptor = ::fileno(stream);
    if (descriptor < 0) return;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = ::write(descriptor, data, left);
        if (written <= 0) return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
#endif
}

}  // namespace

void writeConsoleLine(std::FILE* stream, std::string_view line) noexcept {
    try {
        std::string text;
        text.reserve(line.size() + kLineEnd.size());
        for (char c : line) {
            if (c == '\n') {
                text += kLineEnd;
            } else {
                text += c;
            }
        }
        text += kLineEnd;
        std::lock_guard lock(writing());
        std::fflush(stream);
        writeWhole(stream, text);
    } catch (...) {
        // Out of memory: the diagnostic line is lost.
    }
}

}  // namespace atualizador::util
