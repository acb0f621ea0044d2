#pragma once
// Writes call logs for tests and tools: the slot encoder for every `ora` tag and
// a builder of whole files. The viewer itself never writes a log.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/collegamento.h"

namespace callog::fixture {

// Windows-1252 bytes of a text; a character the code page lacks becomes '?'.
std::string encodeCp1252(std::u16string_view text);

// The 340 bytes of a slot holding `record`. Texts are written in Windows-1252,
// cut or padded with spaces to their field's width (a text that should hold
// other padding, such as NUL bytes, spells it out). `ora` is written with the
// tag of the value it holds; a text `ora` longer than fits is written anyway,
// cut at the end of the slot, for tests of damaged slots.
SlotBytes encodeSlot(const collegamento& record);

// Raw slot bytes with an arbitrary tag and payload after `numero`, the rest zero.
SlotBytes rawSlot(std::int16_t numero, std::uint16_t tag, std::string_view payload = {});

// One entry as the logger writes it.
collegamento entry(double data, double durata, std::u16string_view costo, std::u16string_view utente = u"utente",
                   Value ora = Empty{});

// A whole log: header slot, then entry slots, as bytes.
class LogBuilder {
public:
    // The header's count; by default the number of entries added.
    LogBuilder& header(std::int16_t count);
    LogBuilder& add(const collegamento& record);
    LogBuilder& addSlot(const SlotBytes& slot);
    // Cuts the file to `size` bytes (or pads it with zeros) when written.
    LogBuilder& truncateTo(std::size_t size);

    std::vector<std::byte> bytes() const;
    void write(const std::filesystem::path& path) const;

private:
    std::optional<std::int16_t> header_;
    std::vector<SlotBytes> slots_;
    std::optional<std::size_t> size_;
};

// Days since 30 December 1899 for a calendar date plus a time of day.
double oleDate(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0);

void writeBytes(const std::filesystem::path& path, const std::vector<std::byte>& bytes);
std::vector<std::byte> readBytes(const std::filesystem::path& path);

}  // namespace callog::fixture
