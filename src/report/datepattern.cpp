// Compiling a locale's date and time patterns and writing dates through them.

#include "report/datepattern.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <utility>

#include "report/csv.h"

namespace callog::report {
namespace {

// Literals, names and AM/PM texts are converted once, while compiling, so the writers below only
// copy bytes and lengths can be counted in UTF-8 bytes rather than UTF-16 units.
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

// The most bytes a number of the patterns takes: an int with its sign.
constexpr std::size_t maxNumberLength = 11;

// Values 0 to 99 take the quick path: 7 gives "7", or "07" when padded. Padding has no effect
// outside that range, so 123 and -5 are written as they are, in at most maxNumberLength bytes. The
// caller must have that room at `out`, since no error is checked here.
char* writeNumber(int value, bool padded, char* out) {
    if (value >= 0 && value < 100) {
        if (value >= 10 || padded) return twoDigits(static_cast<unsigned>(value), out);
        *out = static_cast<char>('0' + value);
        return out + 1;
    }
    return std::to_chars(out, out + maxNumberLength, value).ptr;
}

// Literals are mostly a byte or two, which a call of memmove does not pay for.
char* writeText(const std::string& text, char* out) {
    for (const char c : text) *out++ = c;
    return out;
}

// Zero for an empty list; counts bytes, which is what maxLength_ is made of.
std::size_t longest(const std::vector<std::string>& texts) {
    std::size_t n = 0;
    for (const auto& t : texts) n = std::max(n, t.size());
    return n;
}

bool anyHolds(const std::vector<std::string>& texts, char c) {
    for (const auto& t : texts)
        if (t.find(c) != std::string::npos) return true;
    return false;
}

}  // namespace

// Works in one pass over the pattern, turning it into tokens that writeDate and writeTime later
// replay in order. Three steps need the whole token list and so follow the loop: the AM/PM check,
// the change of "h" to hour24, and the sums behind clock_ and maxLength_. Any refusal returns at
// once and drops the partly built `p`.
std::optional<DatePattern> DatePattern::compile(std::u16string_view pattern, std::u16string_view am,
                                                std::u16string_view pm, const Names& names) {
    DatePattern p;
    auto namesOf = [](const std::vector<std::u16string>& from, std::size_t count, std::vector<std::string>& to) {
        if (from.size() != count) return false;
        for (const auto& name : from) to.push_back(utf8(name));
        return true;
    };
    // A list of the wrong length, such as the empty default, is no failure yet: it matters only if
    // the pattern later asks for a name. Short and long names count together, so "MMM" also needs
    // a full list of long months. Once 12 or 7 entries are assured, the writers can index by month
    // or weekday.
    const bool months = namesOf(names.shortMonths, 12, p.shortMonths_) && namesOf(names.longMonths, 12, p.longMonths_);
    const bool days = namesOf(names.shortDays, 7, p.shortDays_) && namesOf(names.longDays, 7, p.longDays_);
    p.am_ = utf8(am);
    p.pm_ = utf8(pm);
    // Both cases are prepared here because "AP" and "ap" may each occur. withCase changes letters
    // in place and keeps the length, which lets maxLength_ be taken from am_ and pm_ alone.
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
            // A quote right after the closing one would stand for a quote inside the text, as in
            // 'o''clock', which this loop does not join together.
            if (end + 1 < pattern.size() && pattern[end + 1] == u'\'') return std::nullopt;
            // Only the text between the quotes is kept. It may go beyond ASCII, unlike the
            // unquoted characters below.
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
        // Counts equal letters in a row, so "yyyy" is one run of 4, and the run's length then
        // picks the form.
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        // "AP" is two different letters, so the count above stops at 1; the P is taken in here.
        // The case must match: in "Ap" the "p" is left over and refused as an unknown letter on
        // the next round.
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
        // Three or four letters ask for a name instead of a number, replacing the kind set in the
        // switch: "MM" is the month's number, "MMM" its short name, "MMMM" its long one. Runs of
        // five or more fall through to the refusal below.
        if ((c == u'M' || c == u'd') && (run == 3 || run == 4)) {
            if (!(c == u'M' ? months : days)) return std::nullopt;
            t.kind = c == u'M' ? (run == 3 ? Kind::shortMonth : Kind::longMonth)
                               : (run == 3 ? Kind::shortDay : Kind::longDay);
            p.tokens_.push_back(std::move(t));
            i += run;
            continue;
        }
        // Years are left out of this limit because the switch has already held them to 2 or 4
        // letters.
        if (c != u'y' && c != u'A' && c != u'a' && run > 2) return std::nullopt;
        if ((c == u'A' || c == u'a') && run > 2) return std::nullopt;
        // Matters for days, months and the parts of a time. The writers do not look at it for
        // years or AM/PM.
        t.padded = run == 2;
        p.tokens_.push_back(std::move(t));
        i += run;
    }
    // Checked only when the pattern uses AM/PM, so a locale with other texts still gets its
    // 24-hour patterns compiled.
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
    // For a literal the text is compared; for any other kind, whether it is padded, with an empty
    // `text` passed along unused.
    auto is = [&p](std::size_t at, Kind kind, std::string_view text = {}) {
        const Token& t = p.tokens_[at];
        return t.kind == kind && (kind == Kind::literal ? t.text == text : t.padded);
    };
    // Must come after the change of "h" to hour24, so that "hh:mm:ss" without AM/PM also counts as
    // a clock. The five tokens are the three numbers and the two colons, each colon being a
    // literal of its own.
    p.clock_ = p.tokens_.size() == 5 && is(0, Kind::hour24) && is(1, Kind::literal, ":") && is(2, Kind::minute) &&
               is(3, Kind::literal, ":") && is(4, Kind::second);
    // An upper bound for every value, not the usual length: "dd/MM/yyyy" gives 3 x 11 + 2 = 35
    // bytes for a text of 10. The writers check no bounds themselves, so a new kind of token must
    // be counted here by the most it can write.
    for (const Token& t : p.tokens_) {
        switch (t.kind) {
            case Kind::literal: p.maxLength_ += t.text.size(); break;
            case Kind::shortMonth: p.maxLength_ += longest(p.shortMonths_); break;
            case Kind::longMonth: p.maxLength_ += longest(p.longMonths_); break;
            case Kind::shortDay: p.maxLength_ += longest(p.shortDays_); break;
            case Kind::longDay: p.maxLength_ += longest(p.longDays_); break;
            case Kind::ampmUpper:
            case Kind::ampmLower: p.maxLength_ += std::max(p.am_.size(), p.pm_.size()); break;
            default: p.maxLength_ += maxNumberLength; break;
        }
    }
    return p;
}

// Answers from the tokens without a date at hand, and errs towards true: the letters that
// writeDate or writeTime would skip are counted too. A false answer holds for both writers.
bool DatePattern::mayWrite(char c) const {
    for (const Token& t : tokens_) {
        switch (t.kind) {
            case Kind::literal:
                if (t.text.find(c) != std::string::npos) return true;
                break;
            case Kind::shortMonth:
                if (anyHolds(shortMonths_, c)) return true;
                break;
            case Kind::longMonth:
                if (anyHolds(longMonths_, c)) return true;
                break;
            case Kind::shortDay:
                if (anyHolds(shortDays_, c)) return true;
                break;
            case Kind::longDay:
                if (anyHolds(longDays_, c)) return true;
                break;
            case Kind::ampmUpper:
                if (anyHolds({amUpper_, pmUpper_}, c)) return true;
                break;
            case Kind::ampmLower:
                if (anyHolds({amLower_, pmLower_}, c)) return true;
                break;
            default:
                // Every remaining kind is a number. The minus is included because a negative year
                // or value would write one, so even "dd/MM/yyyy" answers true for '-'.
                if ((c >= '0' && c <= '9') || c == '-') return true;
                break;
        }
    }
    return false;
}

// The month must be 1 to 12 where the pattern holds month names, as it indexes their lists
// directly.
char* DatePattern::writeDate(const platform::CivilDate& date, char* out) const {
    for (const Token& t : tokens_) {
        switch (t.kind) {
            case Kind::literal: out = writeText(t.text, out); break;
            case Kind::day: out = writeNumber(static_cast<int>(date.day), t.padded, out); break;
            case Kind::month: out = writeNumber(static_cast<int>(date.month), t.padded, out); break;
            // Adding 100 before the second remainder keeps a negative year in 0..99: -5 gives 95,
            // while 2024 gives 24.
            case Kind::year2: out = writeNumber(((date.year % 100) + 100) % 100, true, out); break;
            case Kind::year4: {
                // Four digits, a minus before a negative year.
                const int year = date.year;
                if (year < 0) *out++ = '-';
                const int magnitude = year < 0 ? -year : year;
                // Two pairs keep the leading zeros: 824 is written as "08" and "24". From 10000 on
                // all digits are written.
                if (magnitude < 10000) {
                    out = twoDigits(static_cast<unsigned>(magnitude / 100), out);
                    out = twoDigits(static_cast<unsigned>(magnitude % 100), out);
                } else {
                    out = writeNumber(magnitude, false, out);
                }
                break;
            }
            case Kind::shortMonth: out = writeText(shortMonths_[date.month - 1], out); break;
            case Kind::longMonth: out = writeText(longMonths_[date.month - 1], out); break;
            case Kind::shortDay:
            case Kind::longDay: {
                const std::chrono::weekday weekday{std::chrono::sys_days{
                    std::chrono::year{date.year} / static_cast<int>(date.month) / static_cast<int>(date.day)}};
                // c_encoding counts from Sunday as 0, while the name lists start on Monday:
                // Wednesday goes from 3 to 2, Sunday from 0 to 6.
                const unsigned monday = (weekday.c_encoding() + 6) % 7;  // Monday 0 ... Sunday 6
                out = writeText(t.kind == Kind::shortDay ? shortDays_[monday] : longDays_[monday], out);
                break;
            }
            default: break;  // a time letter in a date pattern writes nothing
        }
    }
    return out;
}

char* DatePattern::writeTime(const platform::TimeOfDay& time, char* out) const {
    // twoDigits reads a table of 0..99, so a part outside that range must go through the tokens,
    // where writeNumber copes with any int.
    if (clock_ && time.hour >= 0 && time.hour < 100 && time.minute >= 0 && time.minute < 100 && time.second >= 0 &&
        time.second < 100) {
        out = twoDigits(static_cast<unsigned>(time.hour), out);
        *out++ = ':';
        out = twoDigits(static_cast<unsigned>(time.minute), out);
        *out++ = ':';
        return twoDigits(static_cast<unsigned>(time.second), out);
    }
    for (const Token& t : tokens_) {
        switch (t.kind) {
            case Kind::literal: out = writeText(t.text, out); break;
            case Kind::hour24: out = writeNumber(time.hour, t.padded, out); break;
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            case Kind::hour12: out = writeNumber(time.hour % 12 == 0 ? 12 : time.hour % 12, t.padded, out); break;
            case Kind::minute: out = writeNumber(time.minute, t.padded, out); break;
            case Kind::second: out = writeNumber(time.second, t.padded, out); break;
            case Kind::ampmUpper: out = writeText(time.hour < 12 ? amUpper_ : pmUpper_, out); break;
            case Kind::ampmLower: out = writeText(time.hour < 12 ? amLower_ : pmLower_, out); break;
            // Date letters in a time pattern write nothing, as time letters do in writeDate.
            default: break;
        }
    }
    return out;
}

namespace {

// Appends what `write(at)` writes in at most `room` bytes.
template <typename Write>
void appendWritten(std::string& out, std::size_t room, Write write) {
    // Grows the string to the largest size first, writes straight into it, then cuts it to what
    // was used. The start is taken after the resize, which may move the bytes. `write` must return
    // a pointer from `start` to `start + room`, never null.
    const std::size_t size = out.size();
    out.resize(size + room);
    char* const start = out.data() + size;
    out.resize(size + static_cast<std::size_t>(write(start) - start));
}

}  // namespace

void DatePattern::appendDate(const platform::CivilDate& date, std::string& out) const {
    appendWritten(out, maxLength_, [&](char* at) { return writeDate(date, at); });
}

void DatePattern::appendTime(const platform::TimeOfDay& time, std::string& out) const {
    appendWritten(out, maxLength_, [&](char* at) { return writeTime(time, at); });
}

// maxLength_ reads the members, not the moved-from parameters, so it has to stay declared after
// date_ and time_. The extra byte is the blank between date and time.
GridDates::GridDates(std::optional<DatePattern> date, DatePattern time)
    : date_(std::move(date)),
      time_(std::move(time)),
      maxLength_((date_ ? date_->maxLength() + 1 : 0) + time_.maxLength()) {}

char* GridDates::write(double ole, char* out) const {
    // Day 0 has its calendar date, which the time alone does not need.
    const platform::TimeOfDay t = platform::oleTimeOfDay(ole);
    // Comes before the test of date_, so a value such as 0.5 is written even without a date
    // pattern.
    if (std::trunc(ole) == 0) return time_.writeTime(t, out);
    platform::CivilDate civil;
    // Fails before anything is written at `out`.
    if (!date_ || !platform::toCivil(ole, civil)) return nullptr;
    out = date_->writeDate(civil, out);
    // A whole day such as 45000.0 ends after the date, with no blank behind it.
    if (t == platform::TimeOfDay{}) return out;
    *out++ = ' ';
    return time_.writeTime(t, out);
}

bool GridDates::append(double ole, std::string& out) const {
    bool written = false;
    // A null end is turned into `at`, so that appendWritten cuts the string back to its old size;
    // `written` carries the failure out of the lambda.
    appendWritten(out, maxLength_, [&](char* at) {
        char* const end = write(ole, at);
        written = end != nullptr;
        return written ? end : at;
    });
    return written;
}

// The blank counts only with a date pattern, since it is written only between a date and its time.
bool GridDates::mayWrite(char c) const { return time_.mayWrite(c) || (date_ && (c == ' ' || date_->mayWrite(c))); }

}  // namespace callog::report
