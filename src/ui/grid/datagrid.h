#pragma once
// The data grid in unbound mode: it holds no data of its own beyond the rows the
// row provider delivers (its model, ui/gridmodel.h). Its scroll bar spans every
// row the provider offers; it asks for pages of rows through its unbound read
// event where the view looks, and offers the columns collection the loader
// rebuilds.

#include <optional>
#include <string>
#include <string_view>

#include <QWidget>

#include "ui/grid/gridmodel.h"
#include "ui/grid/rowbuffer.h"

class QFont;
class QLabel;
class QTableView;

namespace callog::ui {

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
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // Connects the unbound read event (one handler; an empty one disconnects).
    void setUnboundReadData(ReadHandler handler);
    // Connects the count of the rows the read event offers, asked on every Refresh.
    void setRowCounter(RowCounter counter);

    GridColumns& Columns() { return columns_; }
    const GridColumns& Columns() const { return columns_; }

    // The argument-less call made first in every load.
    void clearSelection();
    // Drops every row, asks the provider again and shows the first rows.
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
    // The construction steps, in this order.
    void buildCaptionBar();
    void buildView(const QFont& font);
    void setUpRowSelectors(const QFont& font);
    void setUpColumnHeaders(const QFont& font);
    void layOut();
    void connectModel();

    void dockToParent();
    void sizeColumnsFromFirstPage();

    GridColumns columns_;
    GridModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QLabel* caption_ = nullptr;
};

}  // namespace callog::ui
