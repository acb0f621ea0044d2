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

// The padding of the two texts, costo and utente alike: the logger follows a
// text shorter than its field with spaces, and a slot it never wrote (or one
// past the end of the file) holds NULs. A text without its padding ends
// before the run of spaces and NULs, in any mix, that ends its field; a NUL
// or a space before the text's last other byte is part of the text. This is
// the text the CSV, the grid's copy and the summary give; the grid
// and the table hold the field whole. The readers are costoText and
// utenteText (textfields.h). Two readings differ from it on purpose:
// - a cost's value is read from its whole field as convertinumero reads it,
//   with the spaces at both ends trimmed and NULs kept: a cost padded with
//   NULs does not convert, while its text shows without them;
// - the summary groups users without the spaces and NULs at their start as
//   well, so that "  Mario" and "Mario" are one user.
// Byte 0x20 and 0x00 decode to U+0020 and U+0000, so the rule reads the same
// on the field's bytes and on its decoded text.
inline constexpr bool isTextPadding(char32_t c) { return c == U' ' || c == U'\0'; }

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
