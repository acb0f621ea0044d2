#pragma once
// One slot of the log: its record and the decoding of its 340 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "state/value.h"

namespace callog {

inline constexpr std::size_t slotSize = 340;
inline constexpr std::size_t costoLength = 50;
inline constexpr std::size_t utenteLength = 256;
// numero, data, durata and the two texts: what a slot holds besides `ora`.
inline constexpr std::size_t fixedFieldsSize = 2 + 8 + 8 + costoLength + utenteLength;
// The longest text `ora` that leaves room for the fields after it.
inline constexpr std::size_t maxOraTextLength = slotSize - fixedFieldsSize - 2 - 2;

using SlotBytes = std::array<std::byte, slotSize>;

struct collegamento {
    std::int16_t numero = 0;
    Value ora;
    double data = 0;
    double durata = 0;
    std::u16string costo;   // 50 characters when decoded
    std::u16string utente;  // 256 characters when decoded
};

// The `ora` type tags the decoder accepts.
namespace tags {
inline constexpr std::uint16_t empty = 0, null = 1, int16 = 2, int32 = 3, single = 4, dbl = 5, currency = 6, date = 7,
                               text = 8, boolean = 11, byte = 17;
}

// Decodes a slot in field order. False for an unknown tag or a text `ora` that
// leaves no room for the later fields; the record then holds the fields decoded
// before the fault and empty ones after it. Never reads outside `slot`. The
// record's texts are decoded into the strings it already holds, so that a
// record reused slot after slot keeps their storage.
bool decodeSlot(std::span<const std::byte, slotSize> slot, collegamento& out);

// Zero bytes for the texts of fields not yet found.
inline constexpr std::array<std::byte, utenteLength> zeroText{};

// The fields of a slot as they lie in it: its date and duration, and the
// bytes of `ora`'s payload and of the two texts still in Windows-1252.
struct SlotFields {
    std::uint16_t oraTag = tags::empty;
    std::span<const std::byte> oraPayload;  // a text's length included
    double data = 0;
    double durata = 0;
    std::span<const std::byte, costoLength> costo{zeroText.data(), costoLength};
    std::span<const std::byte, utenteLength> utente{zeroText.data(), utenteLength};
};

// Finds the fields without decoding `ora` or the texts. Succeeds and fails on
// exactly the slots decodeSlot succeeds and fails on, and then gives the same
// data and durata, and costo and utente bytes that decode to its texts. The
// spans point into `slot`.
bool decodeSlotFields(std::span<const std::byte, slotSize> slot, SlotFields& out);

// The `ora` that decodeSlot gives for the slot `fields` were found in.
Value decodeOra(const SlotFields& fields);

}  // namespace callog
