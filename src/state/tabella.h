#pragma once
// The in-memory table of the entries of the selected period, addressed
// (column, row), both counted from 0.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "logfile/collegamento.h"
#include "logfile/value.h"
#include "platform/readbuffer.h"

namespace callog {

class Tabella {
public:
    static constexpr int lastColumn = 5;
    static constexpr int columnCount = lastColumn + 1;

    using EntryFields = callog::EntryFields;

    // How the cells of an entry held as `size` bytes at `entry` are read:
    // `cell` gives the cell of `column` (columns::data..columns::utente);
    // `fields` finds the entry's fields without decoding them, false where
    // the bytes hold no entry (whose cells are then empty). By default the
    // entries are the log's slots.
    struct EntryReader {
        cella (*cell)(const std::byte* entry, int column) = slotCell;
        bool (*fields)(const std::byte* entry, EntryFields& out) = slotEntryFields;
        std::size_t size = slotSize;
    };

    // Replaces the table with one of columns 0..5 and rows 0..lastRow, every
    // cell empty. A negative lastRow leaves a table with no rows. The table
    // also gets `kept` bytes of its own (keptBytes) for the caller to fill,
    // and the reader of the entries stored in them (storeKept).
    // With `adopt`, the kept bytes are that storage (its bytes as they are),
    // and `adopt` gets the table's storage before.
    void allocate(int lastRow, std::size_t kept, EntryReader reader, platform::ReadBuffer* adopt = nullptr);
    void allocate(int lastRow, std::size_t kept = 0) { allocate(lastRow, kept, EntryReader{}); }

    // The bytes of the last allocate. Their contents are undefined until
    // filled; the storage is reused from allocate to allocate.
    std::span<std::byte> keptBytes() { return kept_.span(); }

    bool allocated() const { return allocated_; }
    // Which allocate of any table the contents come from: every allocate
    // gives a number no table had before.
    std::uint64_t allocation() const { return allocation_; }
    int rowCount() const { return rows_; }
    bool contains(int column, int row) const { return column >= 0 && column <= lastColumn && row >= 0 && row < rows_; }

    // Stores a cell; false (and nothing stored) outside the table.
    bool store(int column, int row, cella value);

    // Stores in columns 0..4 of `row` the entry whose bytes start at `at` in
    // the kept bytes: its cells are read from there, through the reader given
    // to allocate, when they are asked for. False (and nothing stored) outside
    // the table, where the entry does not lie whole in the kept bytes, or
    // without a reader. Inline: the loader stores every entry of a log so.
    bool storeKept(int row, std::size_t at) {
        if (!contains(0, row) || reader_.cell == nullptr || at >= notKept || at > kept_.size() ||
            kept_.size() - at < reader_.size)
            return false;
        const auto r = static_cast<std::size_t>(row);
        rowsStored_[r] = {generation_, static_cast<std::uint32_t>(at)};
        entryStored(r);
        return true;
    }

    // Stores an entry in columns 0..4 of `row`: Date{data}, ora, durata, and
    // copies of the two texts, kept as their Windows-1252 bytes and decoded
    // when read. False (and nothing stored) outside the table, or when a text
    // is longer than 65,535 bytes or the table holds about 4 GB of texts.
    bool storeEntry(int row, double data, Value ora, double durata, std::span<const std::byte> costo,
                    std::span<const std::byte> utente);

    // The cell at (column, row); the caller keeps within the table.
    cella at(int column, int row) const;

    // A text of an entry as stored: its Windows-1252 bytes, padding
    // included, and their front without the padding (costoText, utenteText).
    struct TextBytes {
        std::span<const std::byte> field;
        std::span<const std::byte> text;
    };
    // The text in column 3 or 4 of `row` as an entry holds it, without
    // decoding it; false where that cell holds anything else (the caller
    // then reads it with at). The bytes last until the next allocate.
    bool textBytes(int column, int row, TextBytes& out) const;

    // Columns 0..4 of `row` as its entry holds them, for a writer of many
    // rows: what at gives there, without building the cells. False where the
    // row holds no entry or a cell stored over one of its columns (the
    // caller then reads the cells with at). The bytes last until the next
    // allocate.
    struct RowFields {
        double data = 0;                // at(0) is Date{data}
        double durata = 0;              // at(2) is durata
        std::optional<double> oraDate;  // at(1) is Date{*oraDate}; nothing: read it with at
        TextBytes costo, utente;        // at(3), at(4) decoded
    };
    bool rowFields(int row, RowFields& out) const;

    // The fields of rowFields as the entry holds them, the texts with their
    // padding, for a reader that needs few of them: false where rowFields is.
    bool wholeEntryFields(int row, EntryFields& out) const;

    // The numbers of rowFields alone, for a reader that needs no text.
    struct RowNumbers {
        double data = 0;
        double durata = 0;
        std::optional<double> oraDate;
    };
    bool rowNumbers(int row, RowNumbers& out) const;

private:
    // What a row holds: nothing unless stored in this allocate; then the
    // entry at `kept` in the kept bytes, or entries_[row].
    struct Row {
        std::uint32_t generation = 0;  // the allocate it was stored in
        std::uint32_t kept = notKept;
    };
    static constexpr std::uint32_t notKept = UINT32_MAX;
    // A text's bytes: `length` bytes at `at` in texts_.
    struct StoredText {
        std::uint32_t at = 0;
        std::uint16_t length = 0;
    };
    struct Entry {
        Value ora;
        double data = 0;
        double durata = 0;
        StoredText costo, utente;
    };
    // The columns an entry fills, as bits of storedColumns_.
    static constexpr std::uint8_t entryColumns = 0b011111;

    bool storeText(std::span<const std::byte> text, StoredText& stored);
    // The fields of the entry in `row`, which holds one of this allocate.
    bool entryFields(std::size_t row, EntryFields& out) const;
    std::u16string readText(const StoredText& text) const;
    // The entry now stored in `row` reads over cells stored in its columns before it.
    void entryStored(std::size_t row) {
        if (!storedColumns_.empty()) storedColumns_[row] &= static_cast<std::uint8_t>(~entryColumns);
    }

    std::vector<Row> rowsStored_;   // one a row, kept between allocates
    std::vector<Entry> entries_;    // made on the first storeEntry of an allocate
    std::vector<std::byte> texts_;  // the texts of entries_
    platform::ReadBuffer kept_;
    EntryReader reader_;
    std::uint32_t generation_ = 0;  // how many allocates there were
    std::uint64_t allocation_ = 0;
    static inline std::uint64_t allocations_ = 0;  // of every table
    // Cells stored one by one, made only when the first one is stored, and
    // which of a row's columns they fill (a bit for each). They read over
    // the row's entry.
    std::vector<cella> cells_;
    std::vector<std::uint8_t> storedColumns_;
    int rows_ = 0;
    bool allocated_ = false;
};

}  // namespace callog
