// Tab-separated text for the clipboard.

#include "ui/viewer/tabtext.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace callog::ui {

void copyToClipboard(const QString& text) {
    auto* data = new QMimeData;
    data->setText(text);
    data->setData(QStringLiteral("text/tab-separated-values"), text.toUtf8());
    // The clipboard takes ownership of the mime data, so nothing here deletes it.
    QGuiApplication::clipboard()->setMimeData(data);
}

void TabSeparatedText::field(QStringView text) {
    // A flag, not an empty text_, decides on the tab: an empty first field still counts, and text_
    // may already hold earlier lines.
    if (lineStarted_) text_ += QLatin1Char('\t');
    lineStarted_ = true;
    const bool quoted = text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n')) ||
                        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('"'));
    if (!quoted) {
        text_ += text;
        return;
    }
    text_ += QLatin1Char('"');
    for (const QChar c : text) {
        // Doubled quotes let a reader find the closing one: 5" wide is written "5"" wide".
        if (c == QLatin1Char('"')) text_ += QLatin1Char('"');
        text_ += c;
    }
    text_ += QLatin1Char('"');
}

void TabSeparatedText::endLine() {
    text_ += QLatin1Char('\n');
    lineStarted_ = false;
}

}  // namespace callog::ui
