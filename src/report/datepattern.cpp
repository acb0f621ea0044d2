#include "report/datepattern.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "report/csv.h"

namespace callog::report {
namespace {

std::string utf8(std::u16string_view text) {
    std::string out;
    appendUtf8(out, text);
    return out;
}

// ASCII case only: the texts of the locales whose patterns hold AP.
std::string withCase(std::string text, bool upper) {
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

void appendNumber(std::string& out, int value, bool padded) {
    if (padded && value < 10 && value >= 0) out += '0';
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, end);
}

}  // namespace

std::optional<DatePattern> DatePattern::compile(std::u16string_view pattern, std::u16string_view am,
                                                std::u16string_view pm, const Names& names) {
    DatePattern p;
    auto namesOf = [](const std::vector<std::u16string>& from, std::size_t count, std::vector<std::string>& to) {
        if (from.size() != count) return false;
        for (const auto& name : from) to.push_back(utf8(name));
        return true;
    };
    const bool months = namesOf(names.shortMonths, 12, p.shortMonths_) && namesOf(names.longMonths, 12, p.longMonths_);
    const bool days = namesOf(names.shortDays, 7, p.shortDays_) && namesOf(names.longDays, 7, p.longDays_);
    p.am_ = utf8(am);
    p.pm_ = utf8(pm);
    p.amUpper_ = withCase(p.am_, true);
    p.pmUpper_ = withCase(p.pm_, true);
    p.amLower_ = withCase(p.am_, false);
    p.pmLower_ = withCase(p.pm_, false);
    bool twelveHours = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char16_t c = pattern[i];
        if (c == u'\'') {
            const std::size_t end = pattern.find(u'\'', i + 1);
            if (end == std::u16string_view::npos || end == i + 1) return std::nullopt;  // '' is a quote: not handled
            if (end + 1 < pattern.size() && pattern[end + 1] == u'\'') return std::nullopt;
            p.tokens_.push_back({Kind::literal, false, utf8(pattern.substr(i + 1, end - i - 1))});
            i = end + 1;
            continue;
        }
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter) {
            if (c > 0x7F) return std::nullopt;  // letters of other scripts may be pattern letters too
            p.tokens_.push_back({Kind::literal, false, std::string(1, static_cast<char>(c))});
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        if ((c == u'A' || c == u'a') && run == 1 && i + 1 < pattern.size() &&
            pattern[i + 1] == (c == u'A' ? u'P' : u'p')) {
            run = 2;
        }
        Token t;
        switch (c) {
            case u'd': t.kind = Kind::day; break;
            case u'M': t.kind = Kind::month; break;
            case u'y':
                if (run != 2 && run != 4) return std::nullopt;
                t.kind = run == 2 ? Kind::year2 : Kind::year4;
                break;
            case u'H': t.kind = Kind::hour24; break;
            case u'h': t.kind = Kind::hour12; break;
            case u'm': t.kind = Kind::minute; break;
            case u's': t.kind = Kind::second; break;
            case u'A':
                t.kind = Kind::ampmUpper;
                twelveHours = true;
                break;
            case u'a':
                t.kind = Kind::ampmLower;
                twelveHours = true;
                break;
            default: return std::nullopt;
        }
        if ((c == u'M' || c == u'd') && (run == 3 || run == 4)) {
            if (!(c == u'M' ? months : days)) return std::nullopt;
            t.kind = c == u'M' ? (run == 3 ? Kind::shortMonth : Kind::longMonth)
                               : (run == 3 ? Kind::shortDay : Kind::longDay);
            p.tokens_.push_back(std::move(t));
            i += run;
            continue;
        }
        if (c != u'y' && c != u'A' && c != u'a' && run > 2) return std::nullopt;
        if ((c == u'A' || c == u'a') && run > 2) return std::nullopt;
        t.padded = run == 2;
        p.tokens_.push_back(std::move(t));
        i += run;
    }
    if (twelveHours) {
        for (const char16_t c : std::u16string(am) + std::u16string(pm)) {
            if (c > 0x7F) return std::nullopt;  // their case is not ASCII's
        }
    }
    // Without AM/PM an "h" counts the hours of the whole day.
    if (!twelveHours) {
        for (Token& t : p.tokens_) {
            if (t.kind == Kind::hour12) t.kind = Kind::hour24;
        }
    }
    return p;
}

void DatePattern::appendDate(const platform::CivilDate& date, std::string& out) const {
    for (const Token& t : tokens_) {
        switch (t.kind) {
            case Kind::literal: out += t.text; break;
            case Kind::day: appendNumber(out, static_cast<int>(date.day), t.padded); break;
            case Kind::month: appendNumber(out, static_cast<int>(date.month), t.padded); break;
            case Kind::year2: appendNumber(out, ((date.year % 100) + 100) % 100, true); break;
            case Kind::year4: {
                // Four digits, a minus before a negative year.
                const int year = date.year;
                if (year < 0) out += '-';
                const int magnitude = year < 0 ? -year : year;
                for (int scale = 1000; scale > 1 && magnitude < scale; scale /= 10) out += '0';
                appendNumber(out, magnitude, false);
                break;
            }
            case Kind::shortMonth: out += shortMonths_[date.month - 1]; break;
            case Kind::longMonth: out += longMonths_[date.month - 1]; break;
            case Kind::shortDay:
            case Kind::longDay: {
                const std::chrono::weekday weekday{std::chrono::sys_days{
                    std::chrono::year{date.year} / static_cast<int>(date.month) / static_cast<int>(date.day)}};
                const unsigned monday = (weekday.c_encoding() + 6) % 7;  // Monday 0 ... Sunday 6
                out += t.kind == Kind::shortDay ? shortDays_[monday] : longDays_[monday];
                break;
            }
            default: break;  // a time letter in a date pattern writes nothing
        }
    }
}

void DatePattern::appendTime(const platform::TimeOfDay& time, std::string& out) const {
    for (const Token& t : tokens_) {
        switch (t.kind) {
            case Kind::literal: out += t.text; break;
            case Kind::hour24: appendNumber(out, time.hour, t.padded); break;
            case Kind::hour12: appendNumber(out, time.hour % 12 == 0 ? 12 : time.hour % 12, t.padded); break;
            case Kind::minute: appendNumber(out, time.minute, t.padded); break;
            case Kind::second: appendNumber(out, time.second, t.padded); break;
            case Kind::ampmUpper: out += time.hour < 12 ? amUpper_ : pmUpper_; break;
            case Kind::ampmLower: out += time.hour < 12 ? amLower_ : pmLower_; break;
            default: break;
        }
    }
}

bool appendGridDate(double ole, const DatePattern& date, const DatePattern& time, std::string& out) {
    platform::CivilDate civil;
    if (!platform::toCivil(ole, civil)) return false;
    const platform::TimeOfDay t = platform::oleTimeOfDay(ole);
    if (std::trunc(ole) == 0) {
        time.appendTime(t, out);
        return true;
    }
    date.appendDate(civil, out);
    if (t == platform::TimeOfDay{}) return true;
    out += ' ';
    time.appendTime(t, out);
    return true;
}

}  // namespace callog::report
