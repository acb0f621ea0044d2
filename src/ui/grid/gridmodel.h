#pragma once
// The grid's model: the rows delivered so far, each with its bookmark, and the
// column captions. It holds nothing else; rows come a page at a time from the
// read event as the view asks for more.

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

}  // namespace callog::ui
