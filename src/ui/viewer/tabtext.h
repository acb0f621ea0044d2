#pragma once
// Rows as tab-separated text, the form spreadsheets copy and paste.

#include <QString>
#include <QStringView>

namespace callog::ui {

class TabSeparatedText {
public:
    // The next field of the line. A field that holds a tab, a line break or a
    // quote is quoted, its quotes doubled, so that it stays one cell.
    void field(QStringView text);
    // Ends the line with a line feed.
    void endLine();

    const QString& text() const { return text_; }

private:
    QString text_;
    bool lineStarted_ = false;
};

// Puts tab-separated text on the clipboard, as text and as its own type.
void copyToClipboard(const QString& text);

}  // namespace callog::ui
