#include "atualizador/remote/LastModified.h"

#include <array>
#include <cstdint>

#include "atualizador/util/DecimalInteger.h"
#include "atualizador/util/Text.h"

namespace atualizador::remote {

using util::Instant;

namespace {

// Reads a text left to right; every reader leaves the cursor unchanged on failure.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}
    bool atEnd() const { return pos_ == text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    bool literal(char c) {
        if (peek() != c || atEnd()) return false;
        ++pos_;
        return true;
    }
    bool literalAnyCase(char c) {
        if (atEnd() || lower(text_[pos_]) != lower(c)) return false;
        ++pos_;
        return true;
    }
    bool literal(std::string_view s) {
        if (text_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    // Exactly `width` digits.
    bool digits(int width, int& value) { return digits(width, width, value); }
    bool digits(int minWidth, int maxWidth, int& value) {
        int n = 0, v = 0;
        while (n < maxWidth && pos_ + n < text_.size() && isDigit(text_[pos_ + n])) v = v * 10 + (text_[pos_ + n++] - '0');
        if (n < minWidth) return false;
        pos_ += n;
        value = v;
        return true;
    }
    // "." and one to nine digits, as nanoseconds.
    bool fraction(std::int32_t& nano) {
        size_t start = pos_;
        if (!literal('.')) return false;
        std::int32_t v = 0;
        int n = 0;
        while (n < 9 && isDigit(peek())) {
            v = v * 10 + (text_[pos_++] - '0');
            ++n;
        }
        if (n == 0) {
            pos_ = start;
            return false;
        }
        for (int i = n; i < 9; ++i) v *= 10;
        nano = v;
        return true;
    }
    // One of `names` (three letters, any case); its index.
    template <size_t N>
    bool name(const std::array<const char*, N>& names, int& index) {
        if (pos_ + 3 > text_.size()) return false;
        for (size_t i = 0; i < N; ++i) {
            bool same = true;
            for (size_t k = 0; k < 3; ++k) same = same && lower(text_[pos_ + k]) == lower(names[i][k]);
            if (same) {
                pos_ += 3;
                index = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }
    size_t mark() const { return pos_; }
    void reset(size_t mark) { pos_ = mark; }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    std::int32_t nano = 0;
    int offsetSeconds = 0;
};

std::optional<Instant> toInstant(const Fields& f) {
    auto local = Instant::ofUtc(f.year, f.month, f.day, f.hour, f.minute, f.second, f.nano);
    if (!local) return std::nullopt;
    return local->plusSeconds(-f.offsetSeconds);
}

bool isoDate(Cursor& c, Fields& f) {
    size_t m = c.mark();
    if (c.digits(4, f.year) && c.literal('-') && c.digits(2, f.month) && c.literal('-') && c.digits(2, f.day)) return true;
    c.reset(m);
    return false;
}

bool signedOffset(Cursor& c, int& seconds, bool colons, bool allowSeconds) {
    size_t m = c.mark();
    int sign = c.literal('+') ? 1 : c.literal('-') ? -1 : 0;
    int hh = 0, mm = 0, ss = 0;
    bool ok = sign != 0 && c.digits(2, hh);
    if (ok && colons) {
        ok = c.literal(':') && c.digits(2, mm);
        size_t beforeSeconds = c.mark();
        if (ok && !(allowSeconds && c.literal(':') && c.digits(2, ss))) c.reset(beforeSeconds);
    } else if (ok) {
        ok = c.digits(2, mm);
    }
    ok = ok && hh <= 18 && mm <= 59 && ss <= 59 && (hh < 18 || (mm == 0 && ss == 0));
    if (!ok) {
        c.reset(m);
        return false;
    }
    seconds = sign * (hh * 3600 + mm * 60 + ss);
    return true;
}

// "Z" (any case), +HH:MM or +HH:MM:SS.
bool isoOffset(Cursor& c, int& seconds) {
    if (c.literalAnyCase('Z')) {
        seconds = 0;
        return true;
    }
    return signedOffset(c, seconds, true, true);
}

// Form 2.
std::optional<Instant> isoInstant(std::string_view text) {
    Cursor c(text);
    Fields f;
    if (!isoDate(c, f) || !c.literalAnyCase('T') || !c.digits(2, f.hour) || !c.literal(':') || !c.digits(2, f.minute) ||
        !c.literal(':') || !c.digits(2, f.second)) {
        return std::nullopt;
    }
    c.fraction(f.nano);
    if (!isoOffset(c, f.offsetSeconds) || !c.atEnd()) return std::nullopt;
    return toInstant(f);
}

// Form 3.
std::optional<Instant> isoOffsetDateTime(std::string_view text) {
    Cursor c(text);
    Fields f;
    if (!isoDate(c, f) || !c.literalAnyCase('T') || !c.digits(2, f.hour) || !c.literal(':') || !c.digits(2, f.minute)) {
        return std::nullopt;
    }
    size_t m = c.mark();
    if (c.literal(':')) {
        if (c.digits(2, f.second)) {
            c.fraction(f.nano);
        } else {
            c.reset(m);
        }
    }
    if (!isoOffset(c, f.offsetSeconds) || !c.atEnd()) return std::nullopt;
    return toInstant(f);
}

constexpr std::array<const char*, 7> kDayNames{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Form 4.
std::optional<Instant> rfc1123(std::string_view text) {
    Cursor c(text);
    Fields f;
    int dayName = -1;
    size_t m = c.mark();
    if (!(c.name(kDayNames, dayName) && c.literal(", "))) {
        c.reset(m);
        dayName = -1;
    }
    int month = 0;
    if (!c.digits(1, 2, f.day) || !c.literal(' ') || !c.name(kMonthNames, month) || !c.literal(' ') ||
        !c.digits(4, f.year) || !c.literal(' ') || !c.digits(2, f.hour) || !c.literal(':') || !c.digits(2, f.minute)) {
        return std::nullopt;
    }
    f.month = month + 1;
    m = c.mark();
    if (!(c.literal(':') && c.digits(2, f.second))) c.reset(m);
    if (!c.literal(' ')) return std::nullopt;
    m = c.mark();
    if (c.literalAnyCase('G') && c.literalAnyCase('M') && c.literalAnyCase('T')) {
        f.offsetSeconds = 0;
    } else {
        c.reset(m);
        if (!signedOffset(c, f.offsetSeconds, false, false)) return std::nullopt;
    }
    if (!c.atEnd()) return std::nullopt;
    auto instant = toInstant(f);
    if (!instant || dayName < 0) return instant;
    // The day name belongs to the local date: 1970-01-01 was a Thursday (index 3 from Monday).
    auto local = Instant::ofUtc(f.year, f.month, f.day, 0, 0, 0);
    std::int64_t days = local->epochSecond / 86400;  // midnight: an exact multiple
    int weekday = static_cast<int>(((days + 3) % 7 + 7) % 7);
    if (weekday != dayName) return std::nullopt;
    return instant;
}

// Form 5: "yyyy-MM-dd'T'HH:mm:ssXXX".
std::optional<Instant> patternDateTime(std::string_view text) {
    Cursor c(text);
    Fields f;
    if (!isoDate(c, f) || !c.literal('T') || !c.digits(2, f.hour) || !c.literal(':') || !c.digits(2, f.minute) ||
        !c.literal(':') || !c.digits(2, f.second)) {
        return std::nullopt;
    }
    if (!c.literal('Z') && !signedOffset(c, f.offsetSeconds, true, false)) return std::nullopt;
    if (!c.atEnd()) return std::nullopt;
    return toInstant(f);
}

}  // namespace

std::optional<Instant> parseLastModifiedString(std::optional<std::string_view> text) noexcept {
    if (!text) return std::nullopt;
    std::string trimmed;
    try {
        trimmed = util::trim(*text);
    } catch (...) {
        return std::nullopt;
    }
    if (trimmed.empty()) return std::nullopt;
    if (auto millis = util::parseDecimalInt64(trimmed); millis && *millis >= 1) return Instant::ofEpochMilli(*millis);
    for (auto form : {isoInstant, isoOffsetDateTime, rfc1123, patternDateTime}) {
        if (auto instant = form(trimmed)) return instant;
    }
    return std::nullopt;
}

std::optional<Instant> readLastModified(const HeaderLookup& header) noexcept {
    try {
        for (const char* name : {"Last-Modified", "X-Last-Modified", "Date"}) {
            if (auto value = header(name)) {
                if (auto instant = parseLastModifiedString(*value)) return instant;
            }
        }
        if (auto value = header("X-Last-Modified-Epoch")) {
            if (auto millis = util::parseDecimalInt64(*value); millis && *millis >= 1) return Instant::ofEpochMilli(*millis);
        }
    } catch (...) {
    }
    return std::nullopt;
}

}  // namespace atualizador::remote
