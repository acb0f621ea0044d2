#pragma once
// The grid's model: every row the provider offers, of which it holds only the
// runs of rows read so far, each row with its bookmark, and the column
// captions. Rows are read a page at a time where the view looks: forward after
// a bookmark held (from the first row when none lies before), or backward
// before one (from the last row when none lies after), whichever is nearer.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractTableModel>
#include <QString>

#include "logfile/value.h"
#include "ui/grid/rowbuffer.h"

namespace callog::ui {

class GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The rows one read asks for at least, and at most.
    static constexpr int firstPage = 50;
    static constexpr int largestPage = 4096;

    explicit GridModel(QObject* parent = nullptr);

    // Connect the read event and the count of the rows it offers; both take
    // effect at the next refresh.
    void setReadHandler(ReadHandler handler);
    void setRowCounter(RowCounter counter);

    // Every row offered at the last refresh, read or not.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // The text of a cell; a row not read yet is read first, with the page from it on.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Drops every row, asks the provider how many it offers and reads the first page.
    void refresh();

    // Reads the rows first..last that are not held yet (within the rows
    // offered), a page at least, from the nearest bookmark held or from an end.
    void readRows(int first, int last);

    // The rows held, and whether `row` is one of them.
    int heldRows() const { return held_; }
    bool isHeld(int row) const;

    // An empty column at index (0..columnCount()).
    bool insertColumnAt(int index);
    bool removeColumnAt(int index);
    std::optional<QString> caption(int column) const;
    bool setCaption(int column, const QString& caption);

    // The row the record selector marks (-1 for none).
    void setCurrentRow(int row);

    // The value of a held cell (Empty elsewhere); reads nothing.
    const callog::Value& value(int row, int column) const;

signals:
    // The first page after a refresh has been read.
    void firstPageRead();

private:
    struct Row {
        std::optional<std::u16string> bookmark;  // none for a row the provider did not deliver
        std::vector<callog::Value> values;
    };
    // Rows held, by the position of the first row of each run of consecutive ones.
    using Runs = std::map<int, std::deque<Row>>;

    const Row* heldRow(int row) const;
    // One read event of `count` rows after the row at `anchor` (-1: from the
    // first row) or before it (rowCount(): from the last row). Keeps every
    // row delivered, or only the farthest one (a bookmark to go on from);
    // returns how many were delivered.
    int read(int anchor, bool backward, int count, bool keepAll);
    // Reads rows until the row at `target` is held, from the row at `anchor`
    // (held, or an end), keeping a bookmark every page; false when the
    // provider delivered fewer rows than it offered.
    bool walk(int anchor, int target, bool backward);
    // The bookmark to read from at `anchor`: Null at the ends, nothing where
    // the row held there has none.
    std::optional<std::optional<std::u16string>> startAt(int anchor) const;
    // Holds `rows` at first.. on, joined to the runs they touch.
    void hold(int first, std::vector<Row> rows);
    // Holds rows first..last as rows that were not delivered.
    void holdMissing(int first, int last);

    ReadHandler read_;
    RowCounter counter_;
    Runs runs_;
    std::vector<QString> captions_;
    int total_ = 0;
    int held_ = 0;
    bool reading_ = false;
    bool resetting_ = false;
    unsigned generation_ = 0;  // counts the refreshes, so that rows read across one are dropped
    int currentRow_ = -1;
};

}  // namespace callog::ui
