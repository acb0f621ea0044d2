#pragma once
// The data grid in unbound mode: it holds no data of its own beyond the rows the
// row provider delivers, asks for pages of rows through its unbound read event
// as the user scrolls, and offers the columns collection the loader rebuilds.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QWidget>

#include "state/value.h"

class QFontMetrics;
class QLabel;
class QTableView;

namespace callog::ui {

// The rows one read event delivers. RowCount reads as the number of rows the
// grid wants until the provider sets it to the number it delivered.
class RowBuffer {
public:
    virtual ~RowBuffer() = default;
    virtual int RowCount() const = 0;
    virtual void setRowCount(int count) = 0;
    // A value for a row or column the buffer does not have is dropped.
    virtual void setValue(int row, int column, callog::Value value) = 0;
    virtual void setBookmark(int row, std::u16string bookmark) = 0;
};

// The unbound read event: the buffer, the bookmark to start from (nullopt for
// Null) and whether to read the rows before it rather than after it.
using ReadHandler =
    std::function<void(RowBuffer& bufferriga, const std::optional<std::u16string>& StartLocation, bool ReadPriorRows)>;

// The rows delivered so far, each with its bookmark, and the column captions.
class GridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int firstPage = 50;
    static constexpr int largestPage = 4096;

    explicit GridModel(QObject* parent = nullptr);

    // Connects the read event; a grid that holds no rows asks the new handler
    // when it next needs rows.
    void setReadHandler(ReadHandler handler);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Reads the next page forward, after the last bookmark held; pages double
    // from firstPage up to largestPage.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Drops every row and reads the first page again.
    void refresh();

    // An empty column at index (0..columnCount()).
    bool insertColumnAt(int index);
    bool removeColumnAt(int index);
    std::optional<QString> caption(int column) const;
    bool setCaption(int column, const QString& caption);

    // The row the record selector marks (-1 for none).
    void setCurrentRow(int row);

    // The value of a delivered cell (Empty outside).
    const callog::Value& value(int row, int column) const;

signals:
    // The first page after a refresh (or the first read) has been delivered.
    void firstPageRead();

private:
    struct Row {
        std::u16string bookmark;
        std::vector<callog::Value> values;
    };

    void readPage();

    ReadHandler read_;
    std::vector<Row> rows_;
    std::vector<QString> captions_;
    int nextPage_ = firstPage;
    bool atEnd_ = false;
    bool reading_ = false;
    int currentRow_ = -1;
};

class DataGrid;

// The grid's columns collection. Every operation returns whether it worked; an
// index out of range fails and changes nothing.
class GridColumns {
public:
    int Count() const;
    // Inserts an empty, hidden column at index (0..Count()).
    bool Add(int index);
    bool Remove(int index);
    std::optional<std::u16string> Caption(int index) const;
    bool setCaption(int index, std::u16string_view caption);
    std::optional<bool> Visible(int index) const;
    bool setVisible(int index, bool visible);

private:
    friend class DataGrid;
    explicit GridColumns(DataGrid& grid) : grid_(grid) {}
    DataGrid& grid_;
};

// The grid widget: a caption bar over a read-only table view with record
// selectors. With a parent it docks itself to the parent's top edge at the full
// width; only its height is set from outside.
class DataGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int twipsPerPixel = 15;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Connects the unbound read event (one handler; an empty one disconnects).
    void setUnboundReadData(ReadHandler handler);

    GridColumns& Columns() { return columns_; }
    const GridColumns& Columns() const { return columns_; }

    // The argument-less call made first in every load.
    void clearSelection();
    // Drops every row and asks the provider again.
    void Refresh();

    // Place and size in twips. setHeight fails (and changes nothing) for a
    // negative or unrepresentable height.
    float Top() const;
    float Height() const;
    bool setHeight(float twips);

    QTableView* view() const { return view_; }
    GridModel* model() const { return model_; }
    QLabel* captionBar() const { return caption_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridColumns;
    void dockToParent();
    void sizeColumnsFromFirstPage();
    int cellAdvance(const QFontMetrics& metrics, const QString& text);

    GridColumns columns_;
    GridModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* caption_ = nullptr;
    // Widths of cell texts measured in the cells' font `advancesFont_`: a
    // period change sizes mostly the same first page again.
    QHash<QString, int> advances_;
    QFont advancesFont_;
    qreal advancesDpi_ = 0;  // the dots per inch font metrics measure in
    // What the columns were last sized for, and the widths they got: the
    // same page in the same fonts and locale gets them again at once.
    struct SizedPage {
        QFont cells, captions;
        qreal dpi = 0;
        QLocale locale;
        std::vector<std::optional<QString>> columnCaptions;
        std::vector<callog::Value> values;  // row by row
        std::vector<int> widths;
        bool operator==(const SizedPage& other) const {
            return cells == other.cells && captions == other.captions && dpi == other.dpi && locale == other.locale &&
                   columnCaptions == other.columnCaptions && values == other.values;
        }
    };
    SizedPage sized_;
};

}  // namespace callog::ui
