// The viewer's filter dialog: its fields, its quick choices, the filter it gives, and the caption of a filtered grid.

#include "ui/viewer/filterdialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "logfile/logfile.h"
#include "platform/cp1252.h"
#include "platform/localedates.h"
#include "platform/oledate.h"
#include "platform/qtstrings.h"
#include "report/summary.h"
#include "ui/filtertext.h"

namespace callog::ui {
namespace {

// Turns the log's entries into the choices a dialog offers, and the dialog's fields into a row
// filter. filterChoicesOfLog gathers the span of dates and the users' names; the constructor fills
// the fields from these and from the current filter. A date counts only while its box is ticked,
// so changing a date or taking a quick choice ticks it. finish puts the days in order and stores
// the outcome before it closes the dialog, for outcome() and filter() to be read afterwards.
platform::CivilDate civil(const QDate& d) {
    return {d.year(), static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day())};
}

// A user's text without the spaces and NULs around it.
QString trimmedUser(const std::string& bytes) {
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    // The end is trimmed first, then the start, never past each other, so a text of blanks alone
    // gives an empty string. The six bytes of " Ada" and two NULs go from [0, 6) to [1, 4), "Ada".
    std::size_t first = 0, end = bytes.size();
    while (end > first && blank(bytes[end - 1])) --end;
    while (first < end && blank(bytes[first])) ++first;
    return QString::fromStdU16String(
        platform::decodeCp1252(std::as_bytes(std::span(bytes.data() + first, end - first))));
}

}  // namespace

FilterChoices filterChoicesOfLog() {
    std::optional<std::vector<report::SummaryEntry>> entries = report::periodEntries(logPath(), 1);
    if (!entries) entries = report::shownEntries();
    FilterChoices choices;
    for (const report::SummaryEntry& entry : *entries) {
        // An entry whose date does not convert is left out of the span, but its user is still
        // offered below.
        if (const auto date = platform::oleToCivil(entry.data)) {
            const QDate day = qdate(*date);
            if (!choices.first || day < *choices.first) choices.first = day;
            if (!choices.last || day > *choices.last) choices.last = day;
        }
        choices.users << trimmedUser(entry.utente);
    }
    // Names that were only blanks are now empty; the dialog adds its own empty item for "every
    // user".
    choices.users.removeAll(QString());
    // The plain sort brings equal names together, since unique drops only neighbours; the
    // collator's sort then gives the shown order. "Bruno", "ada", "Bruno" becomes "Bruno", "ada",
    // then "ada", "Bruno". Different names that collate as equal are both kept.
    std::sort(choices.users.begin(), choices.users.end());
    choices.users.erase(std::unique(choices.users.begin(), choices.users.end()), choices.users.end());
    QCollator collator{QLocale()};
    std::stable_sort(choices.users.begin(), choices.users.end(),
                     [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return choices;
}

FilterDialog::FilterDialog(const FilterChoices& choices, const report::RowFilter& current, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Filtro"));
    const QString dateForm = platform::shortDateFormat(locale());
    const QDate today = QDate::currentDate();
    auto dateEdit = [&](const std::optional<QDate>& day) {
        auto* edit = new QDateEdit(this);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(dateForm);
        // The range is set before the date, because setDate keeps the date within the range in
        // force at that moment.
        edit->setMinimumDate(QDate(100, 1, 1));
        edit->setMaximumDate(QDate(9999, 12, 31));
        edit->setDate(day.value_or(today));
        return edit;
    };
    fromBox_ = new QCheckBox(QStringLiteral("&Dal"), this);
    from_ = dateEdit(current.from ? qdate(*current.from) : choices.first);
    toBox_ = new QCheckBox(QStringLiteral("&Al"), this);
    to_ = dateEdit(current.to ? qdate(*current.to) : choices.last);
    from_->setAccessibleName(QStringLiteral("Dal"));
    to_->setAccessibleName(QStringLiteral("Al"));
    // The dates are already set and their signals are connected only below, so filling them in
    // ticks nothing by itself.
    fromBox_->setChecked(current.from.has_value());
    toBox_->setChecked(current.to.has_value());
    // A date chosen ticks its bound.
    connect(from_, &QDateEdit::userDateChanged, fromBox_, [this] { fromBox_->setChecked(true); });
    connect(to_, &QDateEdit::userDateChanged, toBox_, [this] { toBox_->setChecked(true); });

    // The month and the year of the log's last dated entry.
    const QDate last = choices.last.value_or(today);
    lastMonth_ = new QPushButton(
        QStringLiteral("&Mese dell'ultima voce (%1)").arg(locale().toString(last, QStringLiteral("MMMM yyyy"))), this);
    lastYear_ = new QPushButton(QStringLiteral("A&nno dell'ultima voce (%1)").arg(last.year()), this);
    // A push button in a dialog is auto-default and would take that role from "Applica" while it
    // has the focus.
    lastMonth_->setAutoDefault(false);
    lastYear_->setAutoDefault(false);
    // Without a dated entry the captions name today's month and year, and both buttons stay
    // disabled.
    lastMonth_->setEnabled(choices.last.has_value());
    lastYear_->setEnabled(choices.last.has_value());
    connect(lastMonth_, &QPushButton::clicked, this, [this, last] {
        // A last entry on 14/02/2004 gives 01/02/2004 to 29/02/2004.
        setBounds(QDate(last.year(), last.month(), 1), QDate(last.year(), last.month(), last.daysInMonth()));
    });
    connect(lastYear_, &QPushButton::clicked, this,
            [this, last] { setBounds(QDate(last.year(), 1, 1), QDate(last.year(), 12, 31)); });

    user_ = new QComboBox(this);
    user_->setEditable(true);
    user_->setInsertPolicy(QComboBox::NoInsert);
    user_->addItem(QString());
    user_->addItems(choices.users);
    user_->setMinimumContentsLength(24);
    user_->setToolTip(QStringLiteral("Vuoto: ogni utente"));
    // The box holds one name, so the filter's first user is shown; being editable, it also takes a
    // name the list lacks.
    user_->setCurrentText(current.users.empty() ? QString() : QString::fromStdU16String(current.users.front()));
    auto* userLabel = new QLabel(QStringLiteral("&Utente"), this);
    userLabel->setBuddy(user_);

    auto* grid = new QGridLayout;
    grid->addWidget(fromBox_, 0, 0);
    grid->addWidget(from_, 0, 1);
    grid->addWidget(toBox_, 1, 0);
    grid->addWidget(to_, 1, 1);
    auto* quick = new QHBoxLayout;
    quick->addWidget(lastMonth_);
    quick->addWidget(lastYear_);
    grid->addLayout(quick, 2, 1);
    grid->addWidget(userLabel, 3, 0);
    grid->addWidget(user_, 3, 1);

    auto* buttons = new QDialogButtonBox(this);
    apply_ = buttons->addButton(QStringLiteral("A&pplica"), QDialogButtonBox::AcceptRole);
    remove_ = buttons->addButton(QStringLiteral("&Rimuovi filtro"), QDialogButtonBox::ResetRole);
    cancel_ = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    apply_->setDefault(true);
    connect(apply_, &QPushButton::clicked, this, [this] { finish(Outcome::applied); });
    connect(remove_, &QPushButton::clicked, this, [this] { finish(Outcome::removed); });
    // Cancelling bypasses finish, so outcome_ keeps its initial value, cancelled.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    setTabOrder(fromBox_, from_);
    setTabOrder(from_, toBox_);
    setTabOrder(toBox_, to_);
    setTabOrder(to_, lastMonth_);
    setTabOrder(lastMonth_, lastYear_);
    setTabOrder(lastYear_, user_);
    setTabOrder(user_, apply_);
    setTabOrder(apply_, remove_);
    setTabOrder(remove_, cancel_);
    fromBox_->setFocus();
}

void FilterDialog::setBounds(const QDate& from, const QDate& to) {
    from_->setDate(from);
    to_->setDate(to);
    // Ticked explicitly: a date that already had this value sends no change signal.
    fromBox_->setChecked(true);
    toBox_->setChecked(true);
}

void FilterDialog::finish(Outcome outcome) {
    // The days in order, whichever way they were chosen.
    if (outcome == Outcome::applied && fromBox_->isChecked() && toBox_->isChecked() && from_->date() > to_->date()) {
        // Both days are copied before either field changes. From 20/03 to 05/03 becomes from 05/03
        // to 20/03.
        const QDate from = to_->date(), to = from_->date();
        from_->setDate(from);
        to_->setDate(to);
    }
    // Stored before accept, which ends the dialog. "Rimuovi filtro" is accepted too, so the
    // dialog's result code alone does not tell it from "Applica".
    outcome_ = outcome;
    accept();
}

report::RowFilter FilterDialog::filter() const {
    report::RowFilter filter;
    // An unticked bound stays unset, whatever date its field shows. The outcome plays no part
    // here: after "Rimuovi filtro" the fields still give their filter.
    if (fromBox_->isChecked()) filter.from = civil(from_->date());
    if (toBox_->isChecked()) filter.to = civil(to_->date());
    const QString user = user_->currentText().trimmed();
    if (!user.isEmpty()) filter.users.push_back(user.toStdU16String());
    return filter;
}

QString filteredCaption(const QString& caption, const report::RowFilter& filter, const QLocale& locale) {
    const QString kept = filterText(filter, locale);
    return kept.isEmpty() ? caption : caption + QStringLiteral(" \u2013 ") + kept;
}

}  // namespace callog::ui
