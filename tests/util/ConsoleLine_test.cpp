#include "atualizador/util/ConsoleLine.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "atualizador/remote/Console.h"

namespace {

using atualizador::util::writeConsoleLine;

// Standard output or standard error (1 or 2) into a pipe while it lives, for the C runtime's
// descriptor and the process's standard handle alike; a reader thread drains the pipe, so that a
// writer never waits on a full one.
class PipedStream {
public:
    explicit PipedStream(int descriptor)
        : descriptor_(descriptor), which_(descriptor == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE) {
        std::fflush(descriptor == 1 ? stdout : stderr);
        HANDLE write = nullptr;
        EXPECT_TRUE(::CreatePipe(&read_, &write, nullptr, 0));
        savedHandle_ = ::GetStdHandle(which_);
        savedDescriptor_ = ::_dup(descriptor);
        int pipeDescriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(write), _O_TEXT);
        ::_dup2(pipeDescriptor, descriptor);
        ::_close(pipeDescriptor);
        ::SetStdHandle(which_, reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
        reader_ = std::thread([this] {
            char buffer[4096];
            DWORD n = 0;
            while (::ReadFile(read_, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes_.append(buffer, n);
        });
    }
    ~PipedStream() { finish(); }

    // Every byte written meanwhile, as it arrived.
    const std::string& finish() {
        if (reader_.joinable()) {
            std::fflush(descriptor_ == 1 ? stdout : stderr);
            ::_dup2(savedDescriptor_, descriptor_);  // closes the last write end: the reader ends
            ::_close(savedDescriptor_);
            ::SetStdHandle(which_, savedHandle_);
            reader_.join();
            ::CloseHandle(read_);
        }
        return bytes_;
    }

private:
    int descriptor_;
    DWORD which_;
    HANDLE read_ = nullptr;
    HANDLE savedHandle_ = nullptr;
    int savedDescriptor_ = -1;
    std::thread reader_;
    std::string bytes_;
};

// The lines of `bytes`, each of which must end in CR LF.
std::vector<std::string> crlfLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos) {
            ADD_FAILURE() << "text after the last line end: " << bytes.substr(start);
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Parallel downloads print their lines at the same time: each arrives whole, with its line end,
// on its own stream, and the lines of one thread in the order written.
TEST(ConsoleLineTest, LinesOfManyThreadsArriveWholeOnTheirStream) {
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    PipedStream out(1);
    PipedStream err(2);
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < kLines; ++i) {
                    // Lengths from a few bytes to beyond a C runtime buffer (4096).
                    std::string line = fmt::format("t{} n{} {}", t, i, std::string(static_cast<size_t>((i * 37 + t * 101) % 5000), 'x'));
                    if (i % 10 == 0) {
                        atualizador::remote::printErr("erro " + line);
                    } else if (i % 2 == 0) {
                        atualizador::remote::printOut(line);
                    } else {
                        writeConsoleLine(stdout, line);
                    }
                }
            });
        }
    }
    auto check = [](const std::string& bytes, const std::string& prefix, int perThread) {
        std::map<int, int> last;  // thread -> its last line number seen
        size_t count = 0;
        for (const std::string& line : crlfLines(bytes)) {
            ++count;
            ASSERT_EQ(line.rfind(prefix, 0), 0u) << line.substr(0, 40);
            int t = -1, i = -1, used = 0;
            ASSERT_EQ(std::sscanf(line.c_str() + prefix.size(), "t%d n%d %n", &t, &i, &used), 2) << line.substr(0, 40);
            std::string padding = line.substr(prefix.size() + static_cast<size_t>(used));
            EXPECT_EQ(padding, std::string(static_cast<size_t>((i * 37 + t * 101) % 5000), 'x')) << line.substr(0, 40);
            EXPECT_EQ(i % 10 == 0, prefix == "erro ") << line.substr(0, 40);
            if (last.count(t)) {
                EXPECT_GT(i, last[t]) << "out of order: " << line.substr(0, 40);
            }
            last[t] = i;
        }
        EXPECT_EQ(count, static_cast<size_t>(kThreads * perThread));
    };
    check(out.finish(), "", kLines - kLines / 10);
    check(err.finish(), "erro ", kLines / 10);
}

// What the C stream still held goes first; a line's own line breaks become CR LF, as a text-mode
// stream writes them.
TEST(ConsoleLineTest, AfterWhatTheStreamHeldWithItsLineEnds) {
    PipedStream out(1);
    std::fputs("antes: ", stdout);
    writeConsoleLine(stdout, "primeira\nsegunda");
    writeConsoleLine(stdout, "");
    EXPECT_EQ(out.finish(), "antes: primeira\r\nsegunda\r\n\r\n");
}

// A GUI program started without standard handles has none: the line is dropped, nothing fails.
TEST(ConsoleLineTest, NoStandardHandle) {
    PipedStream out(1);
    HANDLE handle = ::GetStdHandle(STD_OUTPUT_HANDLE);
    for (HANDLE none : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
        ::SetStdHandle(STD_OUTPUT_HANDLE, none);
        writeConsoleLine(stdout, "perdida");
    }
    ::SetStdHandle(STD_OUTPUT_HANDLE, handle);
    writeConsoleLine(stdout, "escrita");
    EXPECT_EQ(out.finish(), "escrita\r\n");
}

}  // namespace
