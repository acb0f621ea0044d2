#pragma once
// The viewer: the grid of the entries of the selected period, the period
// controls below it and the status line.

#include <cstdint>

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

    // The title: the name of the log in use when the user named one.
    void showLogName();

    // Loads the selected period again and writes the status line, as a period
    // change does (the viewer's reload).
    void loadSelectedPeriod();

    DataGrid* DBtab = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QLineEdit* txtmesi = nullptr;
    QLineEdit* txtbarra = nullptr;

signals:
    void closed();
    // The status line was written for the period just loaded.
    void periodShown();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // The construction steps, in this order.
    void buildPeriodControls();
    void buildStatusLine();
    void setFocusOrder();
    void connectHandlers();

    void Form_Resize();
    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void txtmesi_Change();
    // The months box's text applied as "the last N months", shared by
    // Option3_Click and txtmesi_Change.
    void applicamesi();
    // The tail of every period change: loads the period `filtro`, then writes
    // the status line unless the load closed the viewer.
    void loadAndTotal(std::int16_t filtro);
    void aggiornabarra();
    void finishClosing(bool hideWindow);

    bool closed_ = false;
    int lastOuterHeight_ = -1;  // pixels, as the last layout saw it
};

}  // namespace callog::ui
