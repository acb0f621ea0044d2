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
    std::string am_, pm_, amUpper_, pmUpper_, amLower_, pmLower_;
    std::vector<std::string> shortMonths_, longMonths_, shortDays_, longDays_;
};

// The grid's text of a date value (an `ora` stored as a date): the date, then
// a blank and the time when it has a time of day; the time alone on day 0.
// False, and nothing appended, when the value has no calendar date.
bool appendGridDate(double ole, const DatePattern& date, const DatePattern& time, std::string& out);

}  // namespace callog::report
