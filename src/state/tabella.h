#pragma once
// The in-memory table of the entries of the selected period, addressed
// (column, row), both counted from 0.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "state/value.h"

namespace callog {

class Tabella {
public:
    static constexpr int lastColumn = 5;
    static constexpr int columnCount = lastColumn + 1;
    // The lengths of the two texts of an entry, in bytes and in characters.
    static constexpr std::size_t costoLength = 50;
    static constexpr std::size_t utenteLength = 256;

    // Replaces the table with one of columns 0..5 and rows 0..lastRow, every
    // cell empty. A negative lastRow leaves a table with no rows.
    void allocate(int lastRow);

    bool allocated() const { return allocated_; }
    int rowCount() const { return rows_; }
    bool contains(int column, int row) const { return column >= 0 && column <= lastColumn && row >= 0 && row < rows_; }

    // Stores a cell; false (and nothing stored) outside the table.
    bool store(int column, int row, cella value);

    // Stores an entry in columns 0..4 of `row`: Date{data}, ora, durata, and
    // the two texts, kept as their Windows-1252 bytes and decoded when read.
    // False (and nothing stored) outside the table, or when the table holds
    // about 4 GB of texts already.
    bool storeEntry(int row, double data, Value ora, double durata, std::span<const std::byte, costoLength> costo,
                    std::span<const std::byte, utenteLength> utente);

    // The cell at (column, row); the caller keeps within the table.
    cella at(int column, int row) const;

    // A text of an entry as stored: its Windows-1252 bytes up to the run of
    // one byte value that pads it to its length, and that byte.
    struct TextBytes {
        std::span<const std::byte> kept;
        std::byte pad{};
    };
    // The text in column 3 or 4 of `row` as stored by storeEntry, without
    // decoding it; false where that cell holds anything else (the caller
    // then reads it with at). The bytes last until the next allocate.
    bool textBytes(int column, int row, TextBytes& out) const;

private:
    // A fixed-length text as its bytes up to the run of one byte value that
    // pads it to its length: the bytes `kept` at `at` in texts_, then `pad`.
    struct StoredText {
        std::uint32_t at = 0;
        std::uint16_t kept = 0;
        std::byte pad{};
    };
    struct Entry {
        Value ora;
        double data = 0;
        double durata = 0;
        StoredText costo, utente;
        std::uint32_t generation = 0;  // the allocate it was stored in
    };

    StoredText storeText(std::span<const std::byte> text);
    std::u16string readText(const StoredText& text, std::size_t length) const;

    std::vector<Entry> entries_;    // one a row, kept between allocates
    std::vector<std::byte> texts_;  // the kept bytes of the entries' texts, in the order stored
    std::uint32_t generation_ = 0;  // how many allocates there were
    // Cells stored one by one, made only when the first one is stored, and
    // which of a row's columns they fill (a bit for each). They read over
    // the row's entry.
    std::vector<cella> cells_;
    std::vector<std::uint8_t> storedColumns_;
    int rows_ = 0;
    bool allocated_ = false;
};

}  // namespace callog
