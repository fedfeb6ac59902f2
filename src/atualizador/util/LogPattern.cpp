#include "atualizador/util/LogPattern.h"

#include <cctype>

#include "atualizador/exceptions/Failure.h"
#include "atualizador/util/LocalTime.h"
#include "atualizador/util/ThreadName.h"

namespace atualizador::util {

namespace {
thread_local const std::exception_ptr* currentFailure = nullptr;

// Java writes its platform line separator for %n; on Windows that is CR LF.
#if defined(_WIN32)
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif

void append(spdlog::memory_buf_t& dest, std::string_view text) { dest.append(text.data(), text.data() + text.size()); }

void appendPadded(spdlog::memory_buf_t& dest, std::string_view text, int width) {
    size_t w = static_cast<size_t>(width < 0 ? -width : width);
    size_t pad = text.size() < w ? w - text.size() : 0;
    if (width > 0) dest.append(std::string(pad, ' '));
    append(dest, text);
    if (width < 0) dest.append(std::string(pad, ' '));
}
}  // namespace

const std::exception_ptr* attachedFailure() { return currentFailure; }
void setAttachedFailure(const std::exception_ptr* failure) { currentFailure = failure; }

const char* levelName(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return "TRACE";
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return "INFO";
        case spdlog::level::warn: return "WARN";
        case spdlog::level::err: return "ERROR";
        case spdlog::level::critical: return "FATAL";
        default: return "OFF";
    }
}

std::string abbreviateLoggerName(const std::string& name, const std::string& spec) {
    if (spec.empty()) return name;
    // "{N.}": every part but the last cut to N characters.
    size_t keep = 0;
    for (char c : spec) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        keep = keep * 10 + static_cast<size_t>(c - '0');
    }
    if (spec.find('.') == std::string::npos || keep == 0) return name;
    std::string out;
    size_t start = 0;
    for (size_t dot; (dot = name.find('.', start)) != std::string::npos; start = dot + 1) {
        out += name.substr(start, std::min(keep, dot - start));
        out += '.';
    }
    return out + name.substr(start);
}

LogPattern::LogPattern(const std::string& pattern) : pattern_(pattern) {
    std::string literal;
    auto flushLiteral = [&] {
        if (!literal.empty()) tokens_.push_back({Kind::Literal, literal});
        literal.clear();
    };
    size_t i = 0;
    while (i < pattern.size()) {
        char c = pattern[i++];
        if (c != '%' || i >= pattern.size()) {
            literal += c;
            continue;
        }
        if (pattern[i] == '%') {
            literal += '%';
            ++i;
            continue;
        }
        flushLiteral();
        int sign = 1, width = 0;
        if (pattern[i] == '-') { sign = -1; ++i; }
        while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
            width = width * 10 + (pattern[i++] - '0');
        size_t nameStart = i;
        while (i < pattern.size() && std::isalpha(static_cast<unsigned char>(pattern[i]))) ++i;
        std::string name = pattern.substr(nameStart, i - nameStart);
        std::string option;
        if (i < pattern.size() && pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close == std::string::npos) close = pattern.size();
            option = pattern.substr(i + 1, close - i - 1);
            i = close + 1;
        }
        Token token{Kind::Literal, option, sign * width};
        if (name == "d" || name == "date") {
            token.kind = Kind::Date;
            if (token.text.empty()) token.text = "yyyy-MM-dd HH:mm:ss,SSS";
        } else if (name == "t" || name == "thread") token.kind = Kind::Thread;
        else if (name == "p" || name == "level") token.kind = Kind::Level;
        else if (name == "c" || name == "logger") token.kind = Kind::Logger;
        else if (name == "m" || name == "msg" || name == "message") token.kind = Kind::Message;
        else if (name == "xEx" || name == "ex" || name == "throwable") token.kind = Kind::Failure;
        else if (name == "n") token.kind = Kind::LineEnd;
        else token.text = "%" + name;
        if (token.kind == Kind::Failure) showsFailure_ = true;
        tokens_.push_back(token);
    }
    flushLiteral();
}

void LogPattern::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
    const std::exception_ptr* failure = currentFailure;
    auto appendFailure = [&] {
        if (!failure || !*failure) return;
        if (dest.size() == 0 || dest.data()[dest.size() - 1] != '\n') append(dest, kLineEnd);
        std::string chain = exceptions::describeChain(*failure);
        for (size_t start = 0;;) {
            size_t nl = chain.find('\n', start);
            append(dest, std::string_view(chain).substr(start, nl - start));
            if (nl == std::string::npos) break;
            append(dest, kLineEnd);
            start = nl + 1;
        }
    };
    for (const Token& token : tokens_) {
        switch (token.kind) {
            case Kind::Literal: append(dest, token.text); break;
            case Kind::Date: appendPadded(dest, formatLocal(msg.time, token.text), token.width); break;
            case Kind::Thread: appendPadded(dest, currentThreadName(), token.width); break;
            case Kind::Level: appendPadded(dest, levelName(msg.level), token.width); break;
            case Kind::Logger:
                appendPadded(dest, abbreviateLoggerName(std::string(msg.logger_name.data(), msg.logger_name.size()), token.text),
                             token.width);
                break;
            case Kind::Message: append(dest, std::string_view(msg.payload.data(), msg.payload.size())); break;
            case Kind::Failure: appendFailure(); break;
            case Kind::LineEnd: append(dest, kLineEnd); break;
        }
    }
    if (!showsFailure_ && failure && *failure) {
        appendFailure();
        append(dest, kLineEnd);
    }
}

std::unique_ptr<spdlog::formatter> LogPattern::clone() const { return std::make_unique<LogPattern>(pattern_); }

}  // namespace atualizador::util
