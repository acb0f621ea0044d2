#include "state/tabella.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/cp1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace callog {

void Tabella::allocate(int lastRow) {
    if (++generation_ == 0) {  // wrapped round: no entry may look stored in this allocate
        for (Entry& e : entries_) e.generation = 0;
        generation_ = 1;
    }
    rows_ = lastRow < 0 ? 0 : lastRow + 1;
    const auto rows = static_cast<std::size_t>(rows_);
    // Entries are only marked stale: the next load writes over them in place.
    // A much smaller table gives the rest back.
    if (entries_.capacity() / 2 > rows)
        std::vector<Entry>(rows).swap(entries_);
    else
        entries_.resize(rows);
    if (texts_.capacity() / 2 > rows * (costoLength + utenteLength)) std::vector<std::byte>().swap(texts_);
    texts_.clear();
    texts_.reserve(rows * (costoLength + utenteLength));  // never moved while a load stores
    std::vector<cella>().swap(cells_);
    std::vector<std::uint8_t>().swap(storedColumns_);
    allocated_ = true;
}

bool Tabella::store(int column, int row, cella value) {
    if (!contains(column, row)) return false;
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (cells_.empty()) {
        cells_.resize(static_cast<std::size_t>(rows_) * columnCount);
        storedColumns_.resize(static_cast<std::size_t>(rows_), 0);
    }
    cells_[r * columnCount + c] = std::move(value);
    storedColumns_[r] = static_cast<std::uint8_t>(storedColumns_[r] | (1u << c));
    return true;
}

bool Tabella::storeEntry(int row, double data, Value ora, double durata, std::span<const std::byte, costoLength> costo,
                         std::span<const std::byte, utenteLength> utente) {
    if (!contains(0, row)) return false;
    if (texts_.size() > std::numeric_limits<std::uint32_t>::max() - costoLength - utenteLength) return false;
    const auto r = static_cast<std::size_t>(row);
    Entry& e = entries_[r];
    e.ora = std::move(ora);
    e.data = data;
    e.durata = durata;
    e.costo = storeText(costo);
    e.utente = storeText(utente);
    e.generation = generation_;
    // The entry now reads over cells stored in its columns before it.
    if (!storedColumns_.empty()) storedColumns_[r] &= std::uint8_t{0b100000};
    return true;
}

namespace {

// The length of `text` without the run of `pad` bytes at its end.
std::size_t withoutPadding(std::span<const std::byte> text, std::byte pad) {
    std::size_t n = text.size();
#if defined(__SSE2__)
    const __m128i pads = _mm_set1_epi8(static_cast<char>(pad));
    while (n >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + n - 16));
        const auto other = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(block, pads)) & 0xFFFF);
        if (other != 0) return n - 16 + static_cast<std::size_t>(std::bit_width(other));
        n -= 16;
    }
#endif
    while (n > 0 && text[n - 1] == pad) --n;
    return n;
}

}  // namespace

Tabella::StoredText Tabella::storeText(std::span<const std::byte> text) {
    // The texts are padded with blanks or zeros: most of their bytes are the padding.
    const std::byte pad = text.back();
    const std::size_t kept = withoutPadding(text, pad);
    const StoredText stored{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint16_t>(kept), pad};
    texts_.insert(texts_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(kept));
    return stored;
}

std::u16string Tabella::readText(const StoredText& text, std::size_t length) const {
    std::u16string out = platform::decodeCp1252(std::span(texts_).subspan(text.at, text.kept));
    out.resize(length, platform::cp1252ToUnicode[std::to_integer<unsigned char>(text.pad)]);
    return out;
}

cella Tabella::at(int column, int row) const {
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (!storedColumns_.empty() && (storedColumns_[r] & (1u << c)) != 0) return cells_[r * columnCount + c];
    const Entry& e = entries_[r];
    if (e.generation != generation_) return Empty{};
    switch (column) {
        case 0: return Date{e.data};
        case 1: return e.ora;
        case 2: return e.durata;
        case 3: return readText(e.costo, costoLength);
        case 4: return readText(e.utente, utenteLength);
        default: return Empty{};
    }
}

bool Tabella::textBytes(int column, int row, TextBytes& out) const {
    if ((column != 3 && column != 4) || !contains(column, row)) return false;
    const auto r = static_cast<std::size_t>(row);
    if (!storedColumns_.empty() && (storedColumns_[r] & (1u << column)) != 0) return false;
    const Entry& e = entries_[r];
    if (e.generation != generation_) return false;
    const StoredText& text = column == 3 ? e.costo : e.utente;
    out.kept = std::span(texts_).subspan(text.at, text.kept);
    out.pad = text.pad;
    return true;
}

}  // namespace callog
