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
inline constexpr std::uint16_t empty = 0, null = 1, int16 = 2, int32 = 3, single = 4, dbl = 5,
                               currency = 6, date = 7, text = 8, boolean = 11, byte = 17;
}

// Decodes a slot in field order. False for an unknown tag or a text `ora` that
// leaves no room for the later fields; the record then holds the fields decoded
// before the fault and empty ones after it. Never reads outside `slot`. The
// record's texts are decoded into the strings it already holds, so that a
// record reused slot after slot keeps their storage.
bool decodeSlot(std::span<const std::byte, slotSize> slot, collegamento& out);

// What the totals read of a slot: its date and duration, and the bytes of its
// cost text still in Windows-1252.
struct SlotTotals {
    double data = 0;
    double durata = 0;
    std::span<const std::byte> costo;  // costoLength bytes inside the slot
};

// Reads only the fields the totals use, without decoding the texts. Succeeds
// and fails on exactly the slots decodeSlot succeeds and fails on, and then
// gives the same data and durata, and costo bytes that decode to its costo.
bool decodeSlotTotals(std::span<const std::byte, slotSize> slot, SlotTotals& out);

}  // namespace callog
