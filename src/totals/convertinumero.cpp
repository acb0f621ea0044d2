// `convertinumero`, the same conversion without a message, and the reader of cost texts without it.

#include <cmath>
#include <optional>
#include <string_view>

#include "platform/cp1252.h"
#include "platform/numbers.h"
#include "platform/services.h"
#include "platform/trim.h"
#include "state/shared.h"
#include "totals/conversion.h"
#include "totals/totals.h"

namespace callog {
namespace {

void showRejected(const std::u16string& text) {
    platform::services().messageBox(u"Il formato del dato immesso(" + text +
                                        u") non è riconosciuto valido. Il separotore deve essere o un '.' o "
                                        u"una ','.",
                                    u"Attenzione");
}

// The value of a text split at `separator`: integer part + fraction x 10^-len(fraction),
// an empty fraction read as "0". The fraction takes the sign written before the
// integer part, so "-1.5" is -1.5 and "-0.5" is -0.5. Sets `codiceerrore` and gives
// nothing when a part is no number or the value leaves the range of a double.
std::optional<double> splitValue(std::u16string_view integerPart, std::u16string_view fractionPart,
                                 const platform::NumberFormat& format) {
    if (fractionPart.empty()) fractionPart = u"0";
    const auto integer = platform::parseNumber(integerPart, format);
    const auto fraction = integer ? platform::parseNumber(fractionPart, format) : std::nullopt;
    if (!integer || !fraction) {
        codiceerrore = errors::typeMismatch;
        return std::nullopt;
    }
    const double scaled = *fraction * detail::negativePowerOfTen(fractionPart.size());
    const double value = std::signbit(*integer) ? *integer - scaled : *integer + scaled;
    if (!std::isfinite(value)) {
        codiceerrore = errors::overflow;
        return std::nullopt;
    }
    return value;
}

}  // namespace

namespace detail {

double convertinumero(std::u16string& text, std::optional<platform::NumberFormat>& format) {
    auto userFormat = [&format]() -> const platform::NumberFormat& {
        if (!format) format = platform::services().numberFormat();
        return *format;
    };
    // The user may change the settings while a message is open.
    auto rejected = [&format](const std::u16string& shown) {
        format.reset();
        showRejected(shown);
    };

    codiceerrore = 0;
    platform::trimSpaces(text);

    // A point is tried first, then a comma; the separator's kind decides what a
    // failure leaves in `codiceerrore`.
    for (const char16_t separator : {u'.', u','}) {
        const auto at = text.find(separator);
        if (at == std::u16string::npos) continue;
        const std::u16string_view whole(text);
        const std::u16string_view fraction = whole.substr(at + 1);
        if (fraction.find(separator) != std::u16string_view::npos) {
            rejected(text);
            return 0;
        }
        const auto value = splitValue(whole.substr(0, at), fraction, userFormat());
        if (!value) {
            if (separator == u'.') codiceerrore = 0;
            rejected(text);
            return 0;
        }
        return *value;
    }

    const auto value = platform::parseNumber(text, userFormat());
    if (!value) {
        codiceerrore = errors::typeMismatch;
        rejected(text);
        return 0;
    }
    return *value;
}

std::optional<double> convertQuietly(std::u16string_view text, const platform::NumberFormat& format) {
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(u' ') - first + 1);

    // The forms convertinumero tries, in its order; `codiceerrore` is left as it was.
    const int saved = codiceerrore;
    std::optional<double> value;
    bool split = false;
    for (const char16_t separator : {u'.', u','}) {
        const auto at = text.find(separator);
        if (at == std::u16string_view::npos) continue;
        split = true;
        const std::u16string_view fraction = text.substr(at + 1);
        if (fraction.find(separator) == std::u16string_view::npos)
            value = splitValue(text.substr(0, at), fraction, format);
        break;
    }
    if (!split) value = platform::parseNumber(text, format);
    codiceerrore = saved;
    return value;
}

int plainCostDecimals(std::span<const std::byte> bytes) {
    std::size_t end = bytes.size();
    while (end > 0 && bytes[end - 1] == std::byte{' '}) --end;
    int digits = 0;
    for (std::size_t at = end; at-- > 0;) {
        const std::byte b = bytes[at];
        if (b == std::byte{'.'} || b == std::byte{','}) return digits;
        if (b < std::byte{'0'} || b > std::byte{'9'}) return 0;
        ++digits;
    }
    return 0;
}

std::optional<double> QuietCostReader::converted(std::span<const std::byte> bytes) {
    // Without the spaces that convertQuietly would trim, which need no decoding.
    platform::decodeCp1252Into(platform::withoutSpaces(bytes), text_);
    return convertQuietly(text_, format_);
}

}  // namespace detail

double convertinumero(std::u16string& text) {
    std::optional<platform::NumberFormat> format;
    return detail::convertinumero(text, format);
}

}  // namespace callog
