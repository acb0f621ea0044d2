#pragma once
// The tagged value that a record's `ora` and a cell of the table hold.

#include <cstdint>
#include <string>
#include <variant>

namespace callog {

struct Empty {
    bool operator==(const Empty&) const = default;
};
struct Null {
    bool operator==(const Null&) const = default;
};
// A currency amount: a count of ten-thousandths.
struct Currency {
    std::int64_t tenThousandths = 0;
    bool operator==(const Currency&) const = default;
};
// A date in the OLE Automation form.
struct Date {
    double value = 0;
    bool operator==(const Date&) const = default;
};

using Value = std::variant<Empty, Null, std::int16_t, std::int32_t, float, double, Currency, Date, std::u16string, bool,
                           std::uint8_t>;

using cella = Value;

inline bool isEmpty(const Value& v) { return std::holds_alternative<Empty>(v); }

}  // namespace callog
