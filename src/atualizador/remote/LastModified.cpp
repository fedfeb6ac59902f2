#include "atualizador/remote/LastModified.h"

#include <cstdint>

#include "atualizador/util/DecimalInteger.h"
#include "atualizador/util/Rfc1123.h"
#include "atualizador/util/Text.h"
#include "atualizador/util/TextCursor.h"

namespace atualizador::remote {

using util::Instant;
using util::TextCursor;

namespace {

// "." and one to nine digits, as nanoseconds.
bool fraction(TextCursor& c, std::int32_t& nano) {
    const size_t start = c.position();
    int digits = 0;
    if (!c.literal('.') || !c.digits(1, 9, digits)) {
        c.reset(start);
        return false;
    }
    for (size_t n = c.position() - start - 1; n < 9; ++n) digits *= 10;
    nano = digits;
    return true;
}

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

bool isoDate(TextCursor& c, Fields& f) {
    size_t m = c.position();
    if (c.digits(4, f.year) && c.literal('-') && c.digits(2, f.month) && c.literal('-') && c.digits(2, f.day)) return true;
    c.reset(m);
    return false;
}

bool signedOffset(TextCursor& c, int& seconds, bool allowSeconds) {
    size_t m = c.position();
    int sign = c.literal('+') ? 1 : c.literal('-') ? -1 : 0;
    int hh = 0, mm = 0, ss = 0;
    bool ok = sign != 0 && c.digits(2, hh);
    if (ok) {
        ok = c.literal(':') && c.digits(2, mm);
        size_t beforeSeconds = c.position();
        if (ok && !(allowSeconds && c.literal(':') && c.digits(2, ss))) c.reset(beforeSeconds);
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
bool isoOffset(TextCursor& c, int& seconds) {
    if (c.literalAnyCase("Z")) {
        seconds = 0;
        return true;
    }
    return signedOffset(c, seconds, true);
}

// Form 2.
std::optional<Instant> isoInstant(std::string_view text) {
    TextCursor c(text);
    Fields f;
    if (!isoDate(c, f) || !c.literalAnyCase("T") || !c.digits(2, f.hour) || !c.literal(':') || !c.digits(2, f.minute) ||
        !c.literal(':') || !c.digits(2, f.second)) {
        return std::nullopt;
    }
    fraction(c, f.nano);
    if (!isoOffset(c, f.offsetSeconds) || !c.atEnd()) return std::nullopt;
    return toInstant(f);
}

// Form 3.
std::optional<Instant> isoOffsetDateTime(std::string_view text) {
    TextCursor c(text);
    Fields f;
    if (!isoDate(c, f) || !c.literalAnyCase("T") || !c.digits(2, f.hour) || !c.literal(':') || !c.digits(2, f.minute)) {
        return std::nullopt;
    }
    size_t m = c.position();
    if (c.literal(':')) {
        if (c.digits(2, f.second)) {
            fraction(c, f.nano);
        } else {
            c.reset(m);
        }
    }
    if (!isoOffset(c, f.offsetSeconds) || !c.atEnd()) return std::nullopt;
    return toInstant(f);
}

// Form 4.
std::optional<Instant> rfc1123(std::string_view text) { return util::readRfc1123(text); }

// Form 5: "yyyy-MM-dd'T'HH:mm:ssXXX".
std::optional<Instant> patternDateTime(std::string_view text) {
    TextCursor c(text);
    Fields f;
    if (!isoDate(c, f) || !c.literal('T') || !c.digits(2, f.hour) || !c.literal(':') || !c.digits(2, f.minute) ||
        !c.literal(':') || !c.digits(2, f.second)) {
        return std::nullopt;
    }
    if (!c.literal('Z') && !signedOffset(c, f.offsetSeconds, false)) return std::nullopt;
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
