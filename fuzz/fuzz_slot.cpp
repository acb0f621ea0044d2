// decodeSlot on arbitrary bytes: the input is cut or padded with zeros to one
// slot. Whatever the bytes, the decoder stays inside the slot, and the record
// it leaves holds texts of their fixed widths.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "logfile/collegamento.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace callog;
    SlotBytes slot{};
    std::memcpy(slot.data(), data, std::min(size, slot.size()));

    collegamento record;
    record.ora = std::u16string(u"left over");
    record.data = 1;
    const bool ok = decodeSlot(slot, record);

    check(record.costo.size() == costoLength);
    check(record.utente.size() == utenteLength);

    std::uint16_t tag;
    std::memcpy(&tag, slot.data() + 2, sizeof tag);
    if (!ok) {
        // A failed slot keeps none of the record that was there before.
        check(std::holds_alternative<Empty>(record.ora));
        check(record.data == 0 && record.durata == 0);
        return 0;
    }
    std::int16_t numero;
    std::memcpy(&numero, slot.data(), sizeof numero);
    check(record.numero == numero);
    if (const auto* text = std::get_if<std::u16string>(&record.ora)) {
        check(tag == tags::text);
        check(text->size() <= maxOraTextLength);
        std::uint16_t length;
        std::memcpy(&length, slot.data() + 4, sizeof length);
        check(text->size() == length);
    }
    return 0;
}
