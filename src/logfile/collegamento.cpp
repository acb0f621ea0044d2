#include "logfile/collegamento.h"

#include <bit>
#include <cstring>

#include "logfile/cp1252.h"

namespace callog {
namespace {

// Reads little-endian fields from the front of a span that shrinks as it goes.
class Cursor {
public:
    explicit Cursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::size_t left() const { return bytes_.size(); }

    template <typename T>
    T take() {
        static_assert(std::endian::native == std::endian::little, "little-endian host expected");
        T value{};
        std::memcpy(&value, bytes_.data(), sizeof(T));
        bytes_ = bytes_.subspan(sizeof(T));
        return value;
    }

    std::u16string text(std::size_t n) {
        std::u16string s = decodeCp1252(bytes_.first(n));
        bytes_ = bytes_.subspan(n);
        return s;
    }

private:
    std::span<const std::byte> bytes_;
};

// Decodes the payload of `ora`; false for an unknown tag or one that does not fit.
bool decodeOra(Cursor& in, std::uint16_t tag, Value& ora) {
    // Room that must stay for data, durata, costo and utente.
    constexpr std::size_t after = fixedFieldsSize - 2;
    auto fits = [&](std::size_t n) { return in.left() >= n + after; };
    switch (tag) {
        case tags::empty: ora = Empty{}; return true;
        case tags::null: ora = Null{}; return true;
        case tags::int16: if (!fits(2)) return false; ora = in.take<std::int16_t>(); return true;
        case tags::int32: if (!fits(4)) return false; ora = in.take<std::int32_t>(); return true;
        case tags::single: if (!fits(4)) return false; ora = in.take<float>(); return true;
        case tags::dbl: if (!fits(8)) return false; ora = in.take<double>(); return true;
        case tags::currency: if (!fits(8)) return false; ora = Currency{in.take<std::int64_t>()}; return true;
        case tags::date: if (!fits(8)) return false; ora = Date{in.take<double>()}; return true;
        case tags::boolean: if (!fits(2)) return false; ora = in.take<std::int16_t>() != 0; return true;
        case tags::byte: if (!fits(1)) return false; ora = in.take<std::uint8_t>(); return true;
        case tags::text: {
            if (!fits(2)) return false;
            const std::size_t n = in.take<std::uint16_t>();
            if (!fits(n)) return false;
            ora = in.text(n);
            return true;
        }
        default: return false;
    }
}

}  // namespace

bool decodeSlot(std::span<const std::byte, slotSize> slot, collegamento& out) {
    Cursor in(slot);
    out.numero = in.take<std::int16_t>();
    const auto tag = in.take<std::uint16_t>();
    if (!decodeOra(in, tag, out.ora)) {
        out.ora = Empty{};
        out.data = 0;
        out.durata = 0;
        out.costo.assign(costoLength, u'\0');
        out.utente.assign(utenteLength, u'\0');
        return false;
    }
    out.data = in.take<double>();
    out.durata = in.take<double>();
    out.costo = in.text(costoLength);
    out.utente = in.text(utenteLength);
    return true;
}

}  // namespace callog
