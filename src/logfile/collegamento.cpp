#include "logfile/collegamento.h"

#include <bit>
#include <cstring>
#include <optional>

#include "platform/cp1252.h"

namespace callog {
namespace {

// Reads little-endian fields from the front of a span that shrinks as it goes.
class Cursor {
public:
    explicit Cursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::span<const std::byte> rest() const { return bytes_; }

    template <typename T>
    T take() {
        static_assert(std::endian::native == std::endian::little, "little-endian host expected");
        T value{};
        std::memcpy(&value, bytes_.data(), sizeof(T));
        bytes_ = bytes_.subspan(sizeof(T));
        return value;
    }

    std::span<const std::byte> bytes(std::size_t n) {
        const auto taken = bytes_.first(n);
        bytes_ = bytes_.subspan(n);
        return taken;
    }

    void textInto(std::size_t n, std::u16string& out) { platform::decodeCp1252Into(bytes(n), out); }

private:
    std::span<const std::byte> bytes_;
};

// The bytes the payload of an `ora` tagged `tag` takes at the front of `rest`
// (a text's length included); nothing for an unknown tag or a payload that
// leaves no room for data, durata, costo and utente after it.
std::optional<std::size_t> oraPayloadSize(std::span<const std::byte> rest, std::uint16_t tag) {
    constexpr std::size_t after = fixedFieldsSize - 2;
    auto fitting = [&](std::size_t n) -> std::optional<std::size_t> {
        if (rest.size() >= n + after) return n;
        return std::nullopt;
    };
    switch (tag) {
        case tags::empty:
        case tags::null: return 0;
        case tags::byte: return fitting(1);
        case tags::int16:
        case tags::boolean: return fitting(2);
        case tags::int32:
        case tags::single: return fitting(4);
        case tags::dbl:
        case tags::currency:
        case tags::date: return fitting(8);
        case tags::text: {
            if (!fitting(2)) return std::nullopt;
            std::uint16_t length = 0;
            std::memcpy(&length, rest.data(), sizeof length);
            return fitting(2 + std::size_t{length});
        }
        default: return std::nullopt;
    }
}

// Decodes the payload of `ora`, which oraPayloadSize has found to fit.
Value decodeOra(Cursor& in, std::uint16_t tag) {
    switch (tag) {
        case tags::null: return Null{};
        case tags::int16: return in.take<std::int16_t>();
        case tags::int32: return in.take<std::int32_t>();
        case tags::single: return in.take<float>();
        case tags::dbl: return in.take<double>();
        case tags::currency: return Currency{in.take<std::int64_t>()};
        case tags::date: return Date{in.take<double>()};
        case tags::boolean: return in.take<std::int16_t>() != 0;
        case tags::byte: return in.take<std::uint8_t>();
        case tags::text: {
            const std::size_t n = in.take<std::uint16_t>();
            return platform::decodeCp1252(in.bytes(n));
        }
        default: return Empty{};
    }
}

}  // namespace

bool decodeSlot(std::span<const std::byte, slotSize> slot, collegamento& out) {
    Cursor in(slot);
    out.numero = in.take<std::int16_t>();
    const auto tag = in.take<std::uint16_t>();
    if (!oraPayloadSize(in.rest(), tag)) {
        out.ora = Empty{};
        out.data = 0;
        out.durata = 0;
        out.costo.assign(costoLength, u'\0');
        out.utente.assign(utenteLength, u'\0');
        return false;
    }
    out.ora = decodeOra(in, tag);
    out.data = in.take<double>();
    out.durata = in.take<double>();
    in.textInto(costoLength, out.costo);
    in.textInto(utenteLength, out.utente);
    return true;
}

bool decodeSlotFields(std::span<const std::byte, slotSize> slot, SlotFields& out) {
    Cursor in(slot);
    in.take<std::int16_t>();
    const auto tag = in.take<std::uint16_t>();
    const auto oraSize = oraPayloadSize(in.rest(), tag);
    if (!oraSize) return false;
    out.oraTag = tag;
    out.oraPayload = in.bytes(*oraSize);
    out.data = in.take<double>();
    out.durata = in.take<double>();
    out.costo = in.bytes(costoLength).first<costoLength>();
    out.utente = in.bytes(utenteLength).first<utenteLength>();
    return true;
}

Value decodeOra(const SlotFields& fields) {
    Cursor in(fields.oraPayload);
    return decodeOra(in, fields.oraTag);
}

}  // namespace callog
