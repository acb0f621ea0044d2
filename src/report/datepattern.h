#pragma once
// Date and time patterns of the letters a locale's short date and time formats
// use (d dd M MM yy yyyy, H HH h hh m mm s ss, AP A ap a, literals), applied
// without any toolkit, so that a report writes many dates and times quickly.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/oledate.h"
#include "platform/services.h"

namespace callog::report {

class DatePattern {
public:
    // The locale's names of the months (January first) and of the days of the
    // week (Monday first), short and long; a pattern that asks for names it
    // was not given is not handled.
    struct Names {
        std::vector<std::u16string> shortMonths, longMonths, shortDays, longDays;
    };

    // Nothing when the pattern holds a letter or a run this class does not
    // know (month and day names, time zones, milliseconds, ...): the caller
    // then formats with the toolkit. `am` and `pm` are the locale's texts; a
    // pattern with AM/PM and texts beyond ASCII is not handled either.
    static std::optional<DatePattern> compile(std::u16string_view pattern, std::u16string_view am,
                                              std::u16string_view pm, const Names& names = {});

    // Appends the UTF-8 text of the date or the time.
    void appendDate(const platform::CivilDate& date, std::string& out) const;
    void appendTime(const platform::TimeOfDay& time, std::string& out) const;

    // The same texts written at `out`, which has room for maxLength()
    // bytes; they return the end of the text.
    char* writeDate(const platform::CivilDate& date, char* out) const;
    char* writeTime(const platform::TimeOfDay& time, char* out) const;
    std::size_t maxLength() const { return maxLength_; }

    // Whether any text the pattern writes may hold the byte `c`.
    bool mayWrite(char c) const;

private:
    enum class Kind {
        literal,
        day,
        month,
        year2,
        year4,
        hour24,
        hour12,
        minute,
        second,
        ampmUpper,
        ampmLower,
        shortMonth,
        longMonth,
        shortDay,
        longDay
    };
    struct Token {
        Kind kind = Kind::literal;
        bool padded = false;  // two digits
        std::string text;     // a literal's UTF-8
    };
    std::vector<Token> tokens_;
    bool clock_ = false;  // "HH:mm:ss", the time written without going through the tokens
    std::size_t maxLength_ = 0;
    std::string am_, pm_, amUpper_, pmUpper_, amLower_, pmLower_;
    std::vector<std::string> shortMonths_, longMonths_, shortDays_, longDays_;
};

// The grid's text of a date value (an `ora` stored as a date) through a
// locale's patterns: the date, then a blank and the time when it has a time of
// day; the time alone on day 0.
class GridDates {
public:
    // Without a date pattern only the times alone are written.
    GridDates(std::optional<DatePattern> date, DatePattern time);

    // Writes the text of `ole` at `out`, which has room for maxLength()
    // bytes, and returns its end; nothing (null) where `ole` has no calendar
    // date or needs the date pattern this lacks.
    char* write(double ole, char* out) const;
    std::size_t maxLength() const { return maxLength_; }

    // Appends what write writes; false, and nothing appended, where it writes nothing.
    bool append(double ole, std::string& out) const;

    // Whether any text written may hold the byte `c`.
    bool mayWrite(char c) const;

private:
    std::optional<DatePattern> date_;
    DatePattern time_;
    std::size_t maxLength_;
};

}  // namespace callog::report
