// convertinumero on arbitrary texts, under Italian and English separators.
// Whatever the text: the value is finite, the argument is left trimmed, a
// rejected text gives 0 and the one message naming it, the error state left
// behind follows the form the text was read in, and the shortcut for plain
// costs agrees with it bit for bit.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "fuzz_input.h"
#include "logfile/format.h"
#include "platform/cp1252.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "totals/conversion.h"
#include "totals/totals.h"

namespace {

using namespace callog;

void check(bool condition) {
    if (!condition) std::abort();
}

std::u16string trimSpaces(std::u16string_view text) {
    const auto first = text.find_first_not_of(u' ');
    if (first == std::u16string_view::npos) return {};
    const auto last = text.find_last_not_of(u' ');
    return std::u16string(text.substr(first, last - first + 1));
}

// Digits with at most one separator and digits on its left: a text that must
// convert to the same value whatever the user's separators.
bool plainDecimal(std::u16string_view text, std::string& ascii) {
    std::size_t separators = 0, before = 0, after = 0;
    ascii.clear();
    for (char16_t c : text) {
        if (c >= u'0' && c <= u'9') {
            (separators == 0 ? before : after) += 1;
            ascii += static_cast<char>(c);
        } else if (c == u'.' || c == u',') {
            if (++separators > 1) return false;
            ascii += '.';
        } else {
            return false;
        }
    }
    return before >= 1 && before <= 15 && after <= 15;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static testing::RecordingServices services;
    const std::uint8_t flags = data[0];
    services.format = flags & fuzz::convertflags::english ? platform::englishFormat : platform::italianFormat;
    services.messages.clear();

    std::u16string text;
    if (flags & fuzz::convertflags::utf16) {
        for (std::size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    } else {
        text = platform::decodeCp1252({reinterpret_cast<const std::byte*>(data + 1), size - 1});
    }
    const std::u16string trimmed = trimSpaces(text);

    codiceerrore = 77;
    std::u16string argument = text;
    const double value = convertinumero(argument);

    check(std::isfinite(value));
    check(argument == trimmed);
    check(services.messages.size() <= 1);
    const bool shown = !services.messages.empty();
    if (shown) {
        check(value == 0);
        check(services.messages[0].title == u"Attenzione");
        check(services.messages[0].text ==
              u"Il formato del dato immesso(" + trimmed +
                  u") non è riconosciuto valido. Il separotore deve essere o un '.' o una ','.");
    }
    // The error state is left set only by a failed comma form or plain form,
    // and only together with the message.
    const auto points = std::count(trimmed.begin(), trimmed.end(), u'.');
    const auto commas = std::count(trimmed.begin(), trimmed.end(), u',');
    if (codiceerrore != 0) check(shown && points == 0 && commas <= 1);
    if (shown && (points == 0 && commas <= 1)) {
        // every failure of the comma and the plain form keeps the error set
        check(codiceerrore != 0);
    }
    if (points >= 2 || (points == 0 && commas >= 2)) check(shown && codiceerrore == 0);

    if (!(flags & fuzz::convertflags::utf16)) {
        // The shortcut for plain costs, on the same bytes trimmed of blanks.
        std::span<const std::byte> bytes{reinterpret_cast<const std::byte*>(data + 1), size - 1};
        while (!bytes.empty() && bytes.front() == std::byte{' '}) bytes = bytes.subspan(1);
        while (!bytes.empty() && bytes.back() == std::byte{' '}) bytes = bytes.first(bytes.size() - 1);
        const auto plain = detail::plainCost(bytes);
        if (plain) {
            check(!shown && codiceerrore == 0);
            check(std::bit_cast<std::uint64_t>(*plain) == std::bit_cast<std::uint64_t>(value));
        }
        // The same bytes as a whole cost field, padded with spaces.
        if (size - 1 <= costoLength) {
            std::array<std::byte, costoLength> field;
            field.fill(std::byte{' '});
            std::memcpy(field.data(), data + 1, size - 1);
            const auto whole = detail::plainCostField(field);
            check(whole.has_value() == plain.has_value());
            if (whole && plain) check(std::bit_cast<std::uint64_t>(*whole) == std::bit_cast<std::uint64_t>(*plain));
        }
    }

    std::string ascii;
    if (plainDecimal(trimmed, ascii)) {
        check(!shown);
        const double expected = std::strtod(ascii.c_str(), nullptr);
        check(std::fabs(value - expected) <= 1e-13 * std::fabs(expected));
    }
    return 0;
}
