// decodeSlot, decodeSlotFields and decodeOra on arbitrary bytes: the input is
// cut or padded with zeros to one slot. Whatever the bytes, the decoders stay
// inside the slot and agree with each other and with a plain reading of the
// layout done here: fields in order, texts one byte per character through the
// Windows-1252 table. A record reused from another slot decodes the same as a
// fresh one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "logfile/collegamento.h"
#include "platform/cp1252.h"

namespace {

using namespace callog;

void check(bool condition) {
    if (!condition) std::abort();
}

template <typename T>
T at(const SlotBytes& slot, std::size_t offset) {
    T value;
    std::memcpy(&value, slot.data() + offset, sizeof value);
    return value;
}

template <typename T>
bool sameBits(T a, T b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Bytes of the `ora` payload after its tag, or nothing for a tag outside the table.
std::optional<std::size_t> payloadSize(const SlotBytes& slot, std::uint16_t tag) {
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
        case tags::text: return 2 + std::size_t{at<std::uint16_t>(slot, 4)};
        default: return std::nullopt;
    }
}

bool textIs(const std::u16string& text, const SlotBytes& slot, std::size_t offset, std::size_t length) {
    if (text.size() != length) return false;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] != platform::cp1252ToUnicode[static_cast<unsigned char>(slot[offset + i])]) return false;
    }
    return true;
}

// Equal alternatives holding the same bits (a NaN equals itself).
bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, std::u16string>)
                return x == y;
            else if constexpr (std::is_same_v<T, Empty> || std::is_same_v<T, Null>)
                return true;
            else
                return sameBits(x, y);
        },
        a);
}

bool sameRecord(const collegamento& a, const collegamento& b) {
    return a.numero == b.numero && sameValue(a.ora, b.ora) && sameBits(a.data, b.data) &&
           sameBits(a.durata, b.durata) && a.costo == b.costo && a.utente == b.utente;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SlotBytes slot{};
    std::memcpy(slot.data(), data, std::min(size, slot.size()));

    collegamento record;
    const bool ok = decodeSlot(slot, record);
    check(record.costo.size() == costoLength);
    check(record.utente.size() == utenteLength);
    check(record.numero == at<std::int16_t>(slot, 0));

    // The same slot into a record that held another one (here the bytes reversed).
    SlotBytes other = slot;
    std::reverse(other.begin(), other.end());
    collegamento reused;
    decodeSlot(other, reused);
    check(decodeSlot(slot, reused) == ok);
    check(sameRecord(reused, record));

    SlotFields fields;
    check(decodeSlotFields(slot, fields) == ok);

    const std::uint16_t tag = at<std::uint16_t>(slot, 2);
    const std::optional<std::size_t> payload = payloadSize(slot, tag);
    const bool fits = payload && 4 + *payload + fixedFieldsSize - 2 <= slotSize;
    check(ok == fits);
    if (!ok) {
        // A failed slot keeps nothing of what the record held before.
        check(std::holds_alternative<Empty>(record.ora));
        check(record.data == 0 && record.durata == 0);
        return 0;
    }

    const std::size_t dataAt = 4 + *payload;
    check(sameBits(record.data, at<double>(slot, dataAt)));
    check(sameBits(record.durata, at<double>(slot, dataAt + 8)));
    check(textIs(record.costo, slot, dataAt + 16, costoLength));
    check(textIs(record.utente, slot, dataAt + 16 + costoLength, utenteLength));
    if (tag == tags::text) {
        const auto* text = std::get_if<std::u16string>(&record.ora);
        check(text && text->size() <= maxOraTextLength && textIs(*text, slot, 6, *payload - 2));
    }

    check(sameBits(fields.data, record.data) && sameBits(fields.durata, record.durata));
    check(sameValue(decodeOra(fields), record.ora));
    const auto inside = [&](std::span<const std::byte> part) {
        return part.data() >= slot.data() && part.data() + part.size() <= slot.data() + slot.size();
    };
    check(inside(fields.oraPayload) && inside(fields.costo) && inside(fields.utente));
    check(platform::decodeCp1252(fields.costo) == record.costo);
    check(platform::decodeCp1252(fields.utente) == record.utente);
    return 0;
}
