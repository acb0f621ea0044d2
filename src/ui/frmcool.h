#pragma once
// The viewer: the grid of the entries of the selected period, the period
// controls below it and the status line.

#include <QWidget>

class QLineEdit;
class QRadioButton;

namespace callog::ui {

class DataGrid;

class frmcool : public QWidget {
    Q_OBJECT
public:
    explicit frmcool(QWidget* parent = nullptr);

    // Writes the count into the status line and selects "Tutti", which loads.
    void Form_Load();

    // Closed by the user or by the damaged-log recovery. A closed viewer is
    // never touched again; it is deleted once control is back in the event loop.
    bool isClosed() const { return closed_; }
    void closeViewer();

    DataGrid* DBtab = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QLineEdit* txtmesi = nullptr;
    QLineEdit* txtbarra = nullptr;

signals:
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void Form_Resize();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void txtmesi_Change();
    // The months box's text applied as "the last N months", shared by
    // Option3_Click and txtmesi_Change.
    void applicamesi();
    void aggiornabarra();

    bool closed_ = false;
    int lastOuterHeight_ = -1;  // pixels, as the last layout saw it
};

}  // namespace callog::ui
