#pragma once
// The facts of the log's format. The log is a file of 340-byte slots numbered
// from 1; slot 1 holds the entry count in its `numero`. A slot holds numero,
// ora (a tag and the payload the tag gives), data, durata, costo and utente,
// little-endian, without gaps; the bytes after utente are not part of it.
// Since ora's size varies, every field after it lies at a distance from the
// end of ora's payload. This header holds only constants: the decoding is in
// collegamento.h.

#include <cstddef>
#include <cstdint>

namespace callog {

inline constexpr std::size_t slotSize = 340;

inline constexpr std::size_t numeroAt = 0;
inline constexpr std::size_t oraTagAt = 2;
inline constexpr std::size_t oraPayloadAt = 4;

inline constexpr std::size_t dataLength = 8;
inline constexpr std::size_t durataLength = 8;
inline constexpr std::size_t costoLength = 50;
inline constexpr std::size_t utenteLength = 256;

// Where the fields after ora start, counted from the end of ora's payload.
inline constexpr std::size_t dataAfterOra = 0;
inline constexpr std::size_t durataAfterOra = dataAfterOra + dataLength;
inline constexpr std::size_t costoAfterOra = durataAfterOra + durataLength;
inline constexpr std::size_t utenteAfterOra = costoAfterOra + costoLength;
inline constexpr std::size_t recordAfterOra = utenteAfterOra + utenteLength;  // the bytes the fields after ora take

// numero, data, durata and the two texts: what a slot holds besides `ora`.
inline constexpr std::size_t fixedFieldsSize = 2 + recordAfterOra;
// The most bytes ora's payload can take, and the longest text `ora`.
inline constexpr std::size_t maxOraPayload = slotSize - fixedFieldsSize - 2;
inline constexpr std::size_t maxOraTextLength = maxOraPayload - 2;

// The `ora` type tags a reader accepts (the OLE Automation VARTYPE codes).
namespace tags {
inline constexpr std::uint16_t empty = 0, null = 1, int16 = 2, int32 = 3, single = 4, dbl = 5, currency = 6, date = 7,
                               text = 8, boolean = 11, byte = 17;
}

// The payload size of the fixed-size tags; a text's payload is its 2-byte
// length, then that many bytes. Nothing (-1) for the text tag and unknown tags.
inline constexpr int fixedOraPayloadSize(std::uint16_t tag) {
    switch (tag) {
        case tags::empty:
        case tags::null: return 0;
        case tags::byte: return 1;
        case tags::int16:
        case tags::boolean: return 2;
        case tags::int32:
        case tags::single: return 4;
        case tags::dbl:
        case tags::currency:
        case tags::date: return 8;
        default: return -1;
    }
}

static_assert(fixedFieldsSize == 324 && maxOraPayload == 14 && maxOraTextLength == 12);

}  // namespace callog
