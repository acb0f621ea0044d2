#pragma once
// The viewer's "Filtro…" dialog: the days from and to, each of which can be
// left open, with a calendar and two quick choices, and the user; "Applica",
// "Rimuovi filtro" or "Annulla".

#include <optional>
#include <vector>

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include "report/shownrows.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;

namespace callog::ui {

// What the dialog offers of the log: its first and last calendar dates and
// its users, without the blanks around them, in the order of the user's language.
struct FilterChoices {
    std::optional<QDate> first, last;
    QStringList users;
};

// The choices from the log in use, read as a load of "Tutti" reads it (without
// a message, the table untouched); from the rows shown when it cannot be read.
FilterChoices filterChoicesOfLog();

class FilterDialog final : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { cancelled, applied, removed };

    // Starts at `current` where it is set, otherwise at the log's first and
    // last dates, both left open, and every user.
    FilterDialog(const FilterChoices& choices, const report::RowFilter& current, QWidget* parent = nullptr);

    // The filter the dialog holds.
    report::RowFilter filter() const;
    Outcome outcome() const { return outcome_; }

    QCheckBox* fromBox() const { return fromBox_; }
    QDateEdit* fromDate() const { return from_; }
    QCheckBox* toBox() const { return toBox_; }
    QDateEdit* toDate() const { return to_; }
    QComboBox* userBox() const { return user_; }
    QPushButton* lastMonthButton() const { return lastMonth_; }
    QPushButton* lastYearButton() const { return lastYear_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    // Sets both bounds to the days given and ticks them.
    void setBounds(const QDate& from, const QDate& to);
    void finish(Outcome outcome);

    QCheckBox* fromBox_ = nullptr;
    QDateEdit* from_ = nullptr;
    QCheckBox* toBox_ = nullptr;
    QDateEdit* to_ = nullptr;
    QComboBox* user_ = nullptr;
    QPushButton* lastMonth_ = nullptr;
    QPushButton* lastYear_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* cancel_ = nullptr;
    Outcome outcome_ = Outcome::cancelled;
};

// The caption of the grid with `filter` on: "Report dei vari collegamenti – dal
// 01/03/2003 al 31/03/2003, utente Mario Rossi", dates in `locale`'s short form.
QString filteredCaption(const QString& caption, const report::RowFilter& filter, const QLocale& locale);

}  // namespace callog::ui
