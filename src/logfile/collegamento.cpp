// Decoding a slot's bytes: the record, `ora`'s tagged value, the cells and fields of an entry.

#include "logfile/collegamento.h"

#include <bit>
#include <cstring>

#include "platform/cp1252.h"

namespace callog {
namespace {

// Turns a slot's bytes into values, for a whole record, a single cell or an entry's undecoded
// fields. Each route first has decodeSlotFields locate the fields, since their place depends on
// the size of `ora`, and decodes only what it needs after that. Numbers are copied byte for byte,
// which gives the right value only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "little-endian host expected");

// Copies instead of casting the pointer, because fields need not be aligned: the payload of `ora`
// starts at byte 4, even for an 8-byte double. The caller must supply at least sizeof(T) bytes;
// nothing here checks it.
template <typename T>
T read(std::span<const std::byte> bytes) {
    T value{};
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

}  // namespace

// Relies on decodeSlotFields having sized the payload to match the tag.
Value decodeOra(const SlotFields& fields) {
    const std::span<const std::byte> payload = fields.oraPayload;
    switch (fields.oraTag) {
        case tags::null: return Null{};
        case tags::int16: return read<std::int16_t>(payload);
        case tags::int32: return read<std::int32_t>(payload);
        case tags::single: return read<float>(payload);
        case tags::dbl: return read<double>(payload);
        case tags::currency: return Currency{read<std::int64_t>(payload)};
        case tags::date: return Date{read<double>(payload)};
        case tags::boolean: return read<std::int16_t>(payload) != 0;
        case tags::byte: return read<std::uint8_t>(payload);
        // Skips the 2-byte length; the payload was cut to 2 + length bytes, so the rest is exactly
        // the text.
        case tags::text: return platform::decodeCp1252(payload.subspan(2));
        default: return Empty{};
    }
}

bool decodeSlot(std::span<const std::byte, slotSize> slot, collegamento& out) {
    // Read before the fields are looked for, so `numero` is set even when the slot does not
    // decode.
    out.numero = read<std::int16_t>(slot.subspan(numeroAt));
    SlotFields fields;
    if (!decodeSlotFields(slot, fields)) {
        out.ora = Empty{};
        out.data = 0;
        out.durata = 0;
        out.costo.assign(costoLength, u'\0');
        out.utente.assign(utenteLength, u'\0');
        return false;
    }
    out.ora = decodeOra(fields);
    out.data = fields.data;
    out.durata = fields.durata;
    platform::decodeCp1252Into(fields.costo, out.costo);
    platform::decodeCp1252Into(fields.utente, out.utente);
    return true;
}

// An all-zero slot still decodes, so its `data` cell is Date{0}, not Empty.
Value slotCell(const std::byte* slot, int column) {
    SlotFields fields;
    if (!decodeSlotFields(std::span<const std::byte, slotSize>(slot, slotSize), fields)) return Empty{};
    switch (column) {
        case columns::data: return Date{fields.data};
        case columns::ora: return decodeOra(fields);
        case columns::durata: return fields.durata;
        case columns::costo: return platform::decodeCp1252(fields.costo);
        case columns::utente: return platform::decodeCp1252(fields.utente);
        default: return Empty{};
    }
}

bool slotEntryFields(const std::byte* slot, EntryFields& out) {
    SlotFields fields;
    if (!decodeSlotFields(std::span<const std::byte, slotSize>(slot, slotSize), fields)) return false;
    out.data = fields.data;
    out.durata = fields.durata;
    // Clears what an earlier slot may have left in a reused `out`.
    out.oraDate = std::nullopt;
    if (fields.oraTag == tags::date) {
        double ora = 0;
        std::memcpy(&ora, fields.oraPayload.data(), sizeof ora);
        out.oraDate = ora;
    }
    // These spans point into the slot's bytes and last only as long as they do.
    out.costo = fields.costo;
    out.utente = fields.utente;
    return true;
}

}  // namespace callog
