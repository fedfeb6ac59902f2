#include "atualizador/util/RollingFileSink.h"

#include <regex>
#include <system_error>

#include "atualizador/util/Folders.h"
#include "atualizador/util/LocalTime.h"

namespace fs = std::filesystem;

namespace atualizador::util {

namespace {
std::chrono::system_clock::time_point toSystem(fs::file_time_type t) {
    return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(t));
}

// "*.log" as a regular expression over a whole file name.
std::regex globToRegex(const std::string& glob) {
    std::string re;
    for (char c : glob) {
        if (c == '*') re += ".*";
        else if (c == '?') re += '.';
        else if (std::isalnum(static_cast<unsigned char>(c))) re += c;
        else { re += '\\'; re += c; }
    }
    return std::regex(re, std::regex::icase);
}
}  // namespace

RollingFileSink::RollingFileSink(RollingPolicy policy, Clock clock)
    : policy_(std::move(policy)), clock_(std::move(clock)) {
    std::error_code ec;
    auto written = fs::last_write_time(policy_.activeFile, ec);
    // An existing file belongs to the period in which it was last written.
    periodStart_ = ec ? clock_() : toSystem(written);
    open();
}

RollingFileSink::~RollingFileSink() {
    if (file_) std::fclose(file_);
}

std::string RollingFileSink::dayOf(std::chrono::system_clock::time_point t) { return formatLocal(t, "yyyy-MM-dd"); }

std::string RollingFileSink::rolledName(const std::string& pattern, std::chrono::system_clock::time_point date,
                                        int index) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.compare(i, 3, "%d{") == 0) {
            size_t close = pattern.find('}', i);
            out += formatLocal(date, pattern.substr(i + 3, close - i - 3));
            i = close;
        } else if (pattern.compare(i, 2, "%i") == 0) {
            out += std::to_string(index);
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

void RollingFileSink::open() {
    std::error_code ec;
    if (policy_.activeFile.has_parent_path()) createFolders(policy_.activeFile.parent_path(), ec);
#if defined(_WIN32)
    file_ = _wfsopen(policy_.activeFile.c_str(), L"ab", 0x40 /* _SH_DENYNO: others may read it */);
#else
    file_ = std::fopen(policy_.activeFile.c_str(), "ab");
#endif
    size_ = 0;
    if (file_) {
        auto size = fs::file_size(policy_.activeFile, ec);
        size_ = ec ? 0 : size;
    }
}

void RollingFileSink::rollOver() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    for (int index = 1; index < 100000; ++index) {
        fs::path target = rolledName(policy_.rolledPattern, periodStart_, index);
        if (fs::exists(target, ec)) continue;
        if (target.has_parent_path()) createFolders(target.parent_path(), ec);
        fs::rename(policy_.activeFile, target, ec);
        break;
    }
    deleteOldFiles();
    periodStart_ = clock_();
    open();
}

void RollingFileSink::deleteOldFiles() {
    if (policy_.cleanupAge.count() <= 0) return;
    fs::path folder = policy_.activeFile.has_parent_path() ? policy_.activeFile.parent_path() : fs::path(".");
    std::regex match = globToRegex(policy_.cleanupGlob);
    auto limit = clock_() - policy_.cleanupAge;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryEc;
        if (!it->is_regular_file(entryEc)) continue;
        if (!std::regex_match(it->path().filename().string(), match)) continue;
        if (fs::equivalent(it->path(), policy_.activeFile, entryEc)) continue;
        auto written = it->last_write_time(entryEc);
        if (!entryEc && toSystem(written) < limit) fs::remove(it->path(), entryEc);
    }
}

void RollingFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    bool newDay = dayOf(clock_()) != dayOf(periodStart_);
    bool tooBig = policy_.maxBytes > 0 && size_ > 0 && size_ + line.size() > policy_.maxBytes;
    if (newDay || tooBig) rollOver();
    if (!file_) return;
    std::fwrite(line.data(), 1, line.size(), file_);
    size_ += line.size();
}

void RollingFileSink::flush_() {
    if (file_) std::fflush(file_);
}

}  // namespace atualizador::util
