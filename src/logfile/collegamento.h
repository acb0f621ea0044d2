#pragma once
// One slot of the log: its record and the decoding of its 340 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "logfile/format.h"
#include "logfile/value.h"

namespace callog {

using SlotBytes = std::array<std::byte, slotSize>;

struct collegamento {
    std::int16_t numero = 0;
    Value ora;
    double data = 0;
    double durata = 0;
    std::u16string costo;   // 50 characters when decoded
    std::u16string utente;  // 256 characters when decoded
};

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
    const std::byte* slot = nullptr;  // the slot's first byte
    long number = 0;                  // the slot's number, where a walk over the log gives the fields
    std::uint16_t oraTag = tags::empty;
    std::span<const std::byte> oraPayload;  // a text's length included
    double data = 0;
    double durata = 0;
    std::span<const std::byte, costoLength> costo{zeroText.data(), costoLength};
    std::span<const std::byte, utenteLength> utente{zeroText.data(), utenteLength};
};

// Finds the fields without decoding `ora` or the texts: false for an unknown
// tag or a text `ora` that leaves no room for the fields after it. The spans
// point into `slot`. Inline, since every walk over the log asks it for every
// slot.
inline bool decodeSlotFields(std::span<const std::byte, slotSize> slot, SlotFields& out) {
    const std::byte* bytes = slot.data();
    std::uint16_t tag = 0;
    std::memcpy(&tag, bytes + oraTagAt, sizeof tag);
    int payload = fixedOraPayloadSize(tag);
    if (payload < 0) {
        if (tag != tags::text) return false;
        std::uint16_t length = 0;
        std::memcpy(&length, bytes + oraPayloadAt, sizeof length);
        if (length > maxOraTextLength) return false;
        payload = 2 + length;
    }
    const std::byte* after = bytes + oraPayloadAt + payload;
    out.slot = bytes;
    out.oraTag = tag;
    out.oraPayload = {bytes + oraPayloadAt, static_cast<std::size_t>(payload)};
    std::memcpy(&out.data, after + dataAfterOra, sizeof out.data);
    std::memcpy(&out.durata, after + durataAfterOra, sizeof out.durata);
    out.costo = std::span<const std::byte, costoLength>(after + costoAfterOra, costoLength);
    out.utente = std::span<const std::byte, utenteLength>(after + utenteAfterOra, utenteLength);
    return true;
}

// The `ora` that decodeSlot gives for the slot `fields` were found in.
Value decodeOra(const SlotFields& fields);

// The columns of an entry in a table of entries, in the log's order of its fields.
namespace columns {
inline constexpr int data = 0;
inline constexpr int ora = 1;
inline constexpr int durata = 2;
inline constexpr int costo = 3;
inline constexpr int utente = 4;
inline constexpr int count = 5;
}  // namespace columns

// The fields of an entry as its bytes hold them: the numbers, `ora` where it is
// a date, the texts still in Windows-1252 with their padding.
struct EntryFields {
    double data = 0;
    double durata = 0;
    std::optional<double> oraDate;  // nothing where `ora` holds anything else
    std::span<const std::byte> costo, utente;
};

// The cell of `column` (columns::data..columns::utente) of the entry in the slot
// whose bytes start at `slot`, decoded; empty where the slot holds no entry.
Value slotCell(const std::byte* slot, int column);

// The fields of that entry, undecoded; false where the slot holds no entry.
bool slotEntryFields(const std::byte* slot, EntryFields& out);

}  // namespace callog
