#pragma once

#include <string>
#include <vector>

namespace atualizador::testing {

// Captures what the process writes to standard output and standard error while it lives (at the
// descriptor level, so C stdio and C++ streams alike). Lines come without their line ends.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // Ends the capture (once) and keeps what was captured.
    void stop();
    const std::vector<std::string>& out();
    const std::vector<std::string>& err();

private:
    bool capturing_ = true;
    std::vector<std::string> out_;
    std::vector<std::string> err_;
};

}  // namespace atualizador::testing
