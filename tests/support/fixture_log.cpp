/*
 * Turns call records into fixed-size byte slots and joins them, header first, into whole log
 * files. encodeSlot hands a record's fields in file order to a Writer, which keeps the position in
 * one slot and drops whatever passes its end. LogBuilder stores finished slots, so encoded records
 * and hand-made ones from rawSlot can follow each other in one file. Nothing reaches the disk
 * until write, which takes the image from bytes and passes it to writeBytes; the calls before it
 * only collect.
 */
#include "support/fixture_log.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <stdexcept>

#include "platform/cp1252.h"
#include "platform/oledate.h"

namespace callog::fixture {
namespace {

// Appends values to one slot in order. pos_ never exceeds the slot's size, so the subtraction in
// raw cannot wrap. The slot is held by reference and must outlive the writer.
class Writer {
public:
    explicit Writer(SlotBytes& slot) : slot_(slot) {}

    template <typename T>
    void put(T value) {
        // The bytes go out as they lie in memory, with no alignment gaps, so a one-byte `ora` puts
        // the next field at offset 2 + 2 + 1 = 5.
        raw(&value, sizeof value);
    }
    void raw(const void* data, std::size_t n) {
        const std::size_t room = slot_.size() - pos_;
        const std::size_t count = std::min(n, room);
        if (count == 0) return;  // an empty payload may come with a null pointer
        std::memcpy(slot_.data() + pos_, data, count);
        pos_ += count;
    }
    void text(std::string_view bytes, std::size_t width) {
        std::string field(bytes.substr(0, width));
        field.resize(width, ' ');
        raw(field.data(), field.size());
    }

private:
    SlotBytes& slot_;
    std::size_t pos_ = 0;
};

}  // namespace

std::string encodeCp1252(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        const auto& table = platform::cp1252ToUnicode;
        const auto it = std::find(table.begin(), table.end(), c);
        // The index in the table is itself the byte to write, so the table has to stay ordered by
        // code.
        out += it == table.end() ? '?' : static_cast<char>(it - table.begin());
    }
    return out;
}

SlotBytes encodeSlot(const collegamento& record) {
    SlotBytes slot{};
    Writer w(slot);
    w.put<std::int16_t>(record.numero);
    // The payload's size depends on the type held, so every field after `ora` moves with it:
    // `data` starts at byte 4 for Empty and at byte 8 for an int32.
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Empty>) {
                w.put<std::uint16_t>(tags::empty);
            } else if constexpr (std::is_same_v<T, Null>) {
                w.put<std::uint16_t>(tags::null);
            } else if constexpr (std::is_same_v<T, std::int16_t>) {
                w.put<std::uint16_t>(tags::int16);
                w.put(v);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                w.put<std::uint16_t>(tags::int32);
                w.put(v);
            } else if constexpr (std::is_same_v<T, float>) {
                w.put<std::uint16_t>(tags::single);
                w.put(v);
            } else if constexpr (std::is_same_v<T, double>) {
                w.put<std::uint16_t>(tags::dbl);
                w.put(v);
            } else if constexpr (std::is_same_v<T, Currency>) {
                w.put<std::uint16_t>(tags::currency);
                w.put(v.tenThousandths);
            } else if constexpr (std::is_same_v<T, Date>) {
                w.put<std::uint16_t>(tags::date);
                w.put(v.value);
            } else if constexpr (std::is_same_v<T, std::u16string>) {
                const std::string bytes = encodeCp1252(v);
                w.put<std::uint16_t>(tags::text);
                // The length is written in full even when raw cuts the text. The other fields,
                // this length included, take 328 of the 340 bytes, so 12 characters fit; from the
                // 13th on, the end of utente is lost.
                w.put<std::uint16_t>(static_cast<std::uint16_t>(bytes.size()));
                w.raw(bytes.data(), bytes.size());
            } else if constexpr (std::is_same_v<T, bool>) {
                w.put<std::uint16_t>(tags::boolean);
                // True is -1, all 16 bits set, as in an OLE VARIANT_BOOL.
                w.put<std::int16_t>(v ? -1 : 0);
            } else if constexpr (std::is_same_v<T, std::uint8_t>) {
                w.put<std::uint16_t>(tags::byte);
                w.put(v);
            }
        },
        record.ora);
    w.put(record.data);
    w.put(record.durata);
    w.text(encodeCp1252(record.costo), costoLength);
    w.text(encodeCp1252(record.utente), utenteLength);
    return slot;
}

SlotBytes rawSlot(std::int16_t numero, std::uint16_t tag, std::string_view payload) {
    SlotBytes slot{};
    Writer w(slot);
    w.put(numero);
    w.put(tag);
    w.raw(payload.data(), payload.size());
    return slot;
}

collegamento entry(double data, double durata, std::u16string_view costo, std::u16string_view utente, Value ora) {
    collegamento r;
    r.ora = std::move(ora);
    r.data = data;
    r.durata = durata;
    r.costo = costo;
    r.utente = utente;
    return r;
}

LogBuilder& LogBuilder::header(std::int16_t count) {
    header_ = count;
    return *this;
}

LogBuilder& LogBuilder::add(const collegamento& record) { return addSlot(encodeSlot(record)); }

LogBuilder& LogBuilder::addSlot(const SlotBytes& slot) {
    slots_.push_back(slot);
    return *this;
}

LogBuilder& LogBuilder::truncateTo(std::size_t size) {
    size_ = size;
    return *this;
}

std::vector<std::byte> LogBuilder::bytes() const {
    collegamento head;
    // The default counts raw slots too. An explicit count may disagree with the slots, which lets
    // a test announce more or fewer entries than the file holds.
    head.numero = header_.value_or(static_cast<std::int16_t>(slots_.size()));
    std::vector<std::byte> out;
    out.reserve((slots_.size() + 1) * slotSize);
    const SlotBytes first = encodeSlot(head);
    out.insert(out.end(), first.begin(), first.end());
    for (const auto& s : slots_) out.insert(out.end(), s.begin(), s.end());
    // Applied last, to the whole image: one entry gives 680 bytes, and truncateTo(410) leaves the
    // header and the entry's first 70.
    if (size_) out.resize(*size_, std::byte{0});
    return out;
}

void LogBuilder::write(const std::filesystem::path& path) const { writeBytes(path, bytes()); }

double oleDate(int year, unsigned month, unsigned day, int hour, int minute, int second) {
    const double whole = platform::civilToOle({year, month, day});
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before day 0 the fraction still counts forward from midnight: -1.25 is 29 December, 06:00.
    return whole < 0 ? whole - time : whole + time;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this check reports it too.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::byte> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty vector, not an error.
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> out(data.size());
    if (!data.empty()) std::memcpy(out.data(), data.data(), data.size());
    return out;
}

}  // namespace callog::fixture
