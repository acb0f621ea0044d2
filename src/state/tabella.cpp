// The table's storage: cells, stored entries, kept slots and their texts.

#include "state/tabella.h"

#include <limits>
#include <utility>

#include "logfile/textfields.h"
#include "platform/cp1252.h"

namespace callog {

// Empties the table by moving to a new generation: a row counts as stored only while its stamp
// equals `generation_`, so old rows read as empty without being cleared. `allocation_` comes from
// a counter shared by all tables, whereas `generation_` is this table's own.
void Tabella::allocate(int lastRow, std::size_t kept, EntryReader reader, platform::ReadBuffer* adopt) {
    allocation_ = ++allocations_;
    // 0 is the stamp of a row that never held an entry, so the counter must skip it when it wraps.
    if (++generation_ == 0) {  // wrapped round: no row may look stored in this allocate
        for (Row& r : rowsStored_) r.generation = 0;
        generation_ = 1;
    }
    // The last index becomes a count: 32768 gives 32769 rows, and -1 gives none.
    rows_ = lastRow < 0 ? 0 : lastRow + 1;
    const auto rows = static_cast<std::size_t>(rows_);
    // Rows are only marked stale: the next load writes over them in place.
    // A much smaller table gives the rest back.
    if (rowsStored_.capacity() / 2 > rows)
        std::vector<Row>(rows).swap(rowsStored_);
    else
        rowsStored_.resize(rows);
    // Swapping with an empty vector releases the memory, which `clear` would not. Emptiness is
    // also a signal: `store` and `storeEntry` size these vectors on first use, and the readers
    // skip the column bits while `storedColumns_` is empty.
    std::vector<Entry>().swap(entries_);
    std::vector<std::byte>().swap(texts_);
    std::vector<cella>().swap(cells_);
    std::vector<std::uint8_t>().swap(storedColumns_);
    // The swap comes before the resize, so that `kept` sizes the adopted storage and the caller
    // receives the old one unchanged.
    if (adopt != nullptr) kept_.swap(*adopt);
    kept_.resize(kept);
    reader_ = reader;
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
    // Column 3 sets bit 8, which `entryColumns` (31) covers; column 5 sets 32, which it does not,
    // so a later entry in the row leaves that cell in place.
    storedColumns_[r] = static_cast<std::uint8_t>(storedColumns_[r] | (1u << c));
    return true;
}

bool Tabella::storeText(std::span<const std::byte> text, StoredText& stored) {
    if (text.size() > std::numeric_limits<std::uint16_t>::max()) return false;
    // Offsets into `texts_` are 32 bits wide. The limit is tested by subtraction, which cannot
    // wrap because the length is already known to fit 16 bits.
    if (texts_.size() > std::numeric_limits<std::uint32_t>::max() - text.size()) return false;
    stored = {static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint16_t>(text.size())};
    texts_.insert(texts_.end(), text.begin(), text.end());
    return true;
}

bool Tabella::storeEntry(int row, double data, Value ora, double durata, std::span<const std::byte> costo,
                         std::span<const std::byte> utente) {
    if (!contains(0, row)) return false;
    // If `costo` is appended and `utente` is then refused, cutting back to this size removes the
    // orphaned bytes.
    const std::size_t textsBefore = texts_.size();
    StoredText storedCosto, storedUtente;
    if (!storeText(costo, storedCosto) || !storeText(utente, storedUtente)) {
        texts_.resize(textsBefore);
        return false;
    }
    const auto r = static_cast<std::size_t>(row);
    if (entries_.empty()) entries_.resize(static_cast<std::size_t>(rows_));
    entries_[r] = {std::move(ora), data, durata, storedCosto, storedUtente};
    // `notKept` sends readers to `entries_` instead of the kept bytes, also when the row held a
    // kept slot before.
    rowsStored_[r] = {generation_, notKept};
    entryStored(r);
    return true;
}

std::u16string Tabella::readText(const StoredText& text) const {
    return platform::decodeCp1252(std::span<const std::byte>(texts_.data() + text.at, text.length));
}

// Looks for a cell stored singly first, then for an entry of this generation. After an entry and
// then `store(3, row, x)`, column 3 gives x while column 4 still gives the entry's text.
cella Tabella::at(int column, int row) const {
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(column);
    if (!storedColumns_.empty() && (storedColumns_[r] & (1u << c)) != 0) return cells_[r * columnCount + c];
    const Row& stored = rowsStored_[r];
    if (stored.generation != generation_ || (entryColumns & (1u << c)) == 0) return Empty{};
    if (stored.kept != notKept) return reader_.cell(kept_.data() + stored.kept, column);
    const Entry& e = entries_[r];
    switch (column) {
        case columns::data: return Date{e.data};
        case columns::ora: return e.ora;
        case columns::durata: return e.durata;
        case columns::costo: return readText(e.costo);
        case columns::utente: return readText(e.utente);
        default: return Empty{};
    }
}

// The caller must have checked the row's generation: a stale row may point past the present kept
// bytes or into an empty `entries_`.
bool Tabella::entryFields(std::size_t row, EntryFields& out) const {
    const Row& stored = rowsStored_[row];
    if (stored.kept != notKept) return reader_.fields != nullptr && reader_.fields(kept_.data() + stored.kept, out);
    const Entry& e = entries_[row];
    out.data = e.data;
    out.durata = e.durata;
    // `ora` may hold something other than a date; the empty optional then tells the caller to read
    // that cell with `at`.
    const auto* date = std::get_if<Date>(&e.ora);
    out.oraDate = date != nullptr ? std::optional<double>(date->value) : std::nullopt;
    out.costo = std::span<const std::byte>(texts_.data() + e.costo.at, e.costo.length);
    out.utente = std::span<const std::byte>(texts_.data() + e.utente.at, e.utente.length);
    return true;
}

namespace {

Tabella::TextBytes costoBytes(std::span<const std::byte> field) { return {field, costoText(field)}; }
Tabella::TextBytes utenteBytes(std::span<const std::byte> field) { return {field, utenteText(field)}; }

}  // namespace

bool Tabella::textBytes(int column, int row, TextBytes& out) const {
    if ((column != columns::costo && column != columns::utente) || !contains(column, row)) return false;
    const auto r = static_cast<std::size_t>(row);
    // Only this column's bit matters here, so a cell stored over another column does not stop the
    // text from being read.
    if (!storedColumns_.empty() && (storedColumns_[r] & (1u << column)) != 0) return false;
    if (rowsStored_[r].generation != generation_) return false;
    EntryFields fields;
    if (!entryFields(r, fields)) {
        out = {};  // as the empty cells read
        return true;
    }
    out = column == columns::costo ? costoBytes(fields.costo) : utenteBytes(fields.utente);
    return true;
}

bool Tabella::wholeEntryFields(int row, EntryFields& out) const {
    if (!contains(0, row)) return false;
    const auto r = static_cast<std::size_t>(row);
    // One overriding cell in columns 0..4 refuses the whole row, since the entry's fields would
    // then differ from what `at` gives. A cell in column 5 does not count.
    if (!storedColumns_.empty() && (storedColumns_[r] & entryColumns) != 0) return false;
    if (rowsStored_[r].generation != generation_) return false;
    return entryFields(r, out);
}

bool Tabella::rowFields(int row, RowFields& out) const {
    EntryFields fields;
    if (!wholeEntryFields(row, fields)) return false;
    out.data = fields.data;
    out.durata = fields.durata;
    out.oraDate = fields.oraDate;
    out.costo = costoBytes(fields.costo);
    out.utente = utenteBytes(fields.utente);
    return true;
}

// Leaves out the trimming of the two texts that `rowFields` does; on false, `out` is unchanged.
bool Tabella::rowNumbers(int row, RowNumbers& out) const {
    EntryFields fields;
    if (!wholeEntryFields(row, fields)) return false;
    out.data = fields.data;
    out.durata = fields.durata;
    out.oraDate = fields.oraDate;
    return true;
}

}  // namespace callog
