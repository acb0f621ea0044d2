// A filter of the rows shown, in words.

#include "ui/filtertext.h"

#include <string>

#include <QStringList>

#include "platform/localedates.h"
#include "platform/qtstrings.h"

namespace callog::ui {

// Builds up to two phrases, one for the period and one for the users, and joins those present with
// a comma, so a lone phrase carries no separator.
QString filterText(const report::RowFilter& filter, const QLocale& locale) {
    const QString form = platform::shortDateFormat(locale);
    QStringList parts;
    const QString from = filter.from ? locale.toString(qdate(*filter.from), form) : QString();
    const QString to = filter.to ? locale.toString(qdate(*filter.to), form) : QString();
    // Tested before the single bounds, since either of those tests also holds for a full period
    // and would lose the other date.
    if (filter.from && filter.to)
        parts << QStringLiteral("dal %1 al %2").arg(from, to);
    else if (filter.from)
        parts << QStringLiteral("dal %1").arg(from);
    else if (filter.to)
        parts << QStringLiteral("fino al %1").arg(to);
    if (filter.users.size() == 1) parts << QStringLiteral("utente ") + QString::fromStdU16String(filter.users.front());
    // An empty list matches neither test and adds nothing; users A and B become one part, "utenti
    // A, B".
    if (filter.users.size() > 1) {
        QStringList users;
        for (const std::u16string& user : filter.users) users << QString::fromStdU16String(user);
        parts << QStringLiteral("utenti ") + users.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace callog::ui
