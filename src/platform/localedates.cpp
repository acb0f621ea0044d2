// The locale's date and time patterns as the program writes dates and times.

#include "platform/localedates.h"

namespace callog::platform {
namespace {

// Calls `token(run)` for every run of one pattern letter outside quotes, and
// `literal(text)` for everything else, in order.
template <typename Token, typename Literal>
void walkFormat(const QString& format, Token token, Literal literal) {
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            qsizetype end = format.indexOf(QLatin1Char('\''), i + 1);
            end = end < 0 ? format.size() : end + 1;
            literal(format.mid(i, end - i));
            i = end;
        } else if (c.isLetter()) {
            qsizetype end = i + 1;
            while (end < format.size() && format.at(end) == c) ++end;
            token(format.mid(i, end - i));
            i = end;
        } else {
            literal(QString(c));
            ++i;
        }
    }
}

}  // namespace

QString shortDateFormat(const QLocale& locale) {
    QString out;
    walkFormat(
        locale.dateFormat(QLocale::ShortFormat),
        [&](const QString& run) {
            out += run.at(0) == QLatin1Char('y') && run.size() < 4 ? QStringLiteral("yyyy") : run;
        },
        [&](const QString& text) { out += text; });
    return out;
}

QString timeFormatWithSeconds(const QLocale& locale) {
    QString out;
    bool seconds = false;
    walkFormat(
        locale.timeFormat(QLocale::LongFormat),
        [&](const QString& run) {
            if (run.at(0) == QLatin1Char('t')) return;  // the time zone
            if (run.at(0) == QLatin1Char('s')) seconds = true;
            out += run;
        },
        [&](const QString& text) { out += text; });
    out = out.trimmed();
    return seconds ? out : QStringLiteral("HH:mm:ss");
}

}  // namespace callog::platform
