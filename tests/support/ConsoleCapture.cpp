#include "support/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace atualizador::testing {

namespace {
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}
}  // namespace

ConsoleCapture::ConsoleCapture() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
}

ConsoleCapture::~ConsoleCapture() { stop(); }

void ConsoleCapture::stop() {
    if (!capturing_) return;
    capturing_ = false;
    std::fflush(stdout);
    std::fflush(stderr);
    out_ = lines(::testing::internal::GetCapturedStdout());
    err_ = lines(::testing::internal::GetCapturedStderr());
}

const std::vector<std::string>& ConsoleCapture::out() {
    stop();
    return out_;
}

const std::vector<std::string>& ConsoleCapture::err() {
    stop();
    return err_;
}

}  // namespace atualizador::testing
