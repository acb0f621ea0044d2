#pragma once
// Window places are designed in twips: 1440 to the inch, 15 to a device-independent pixel.
// The windows' string conversions come with it.

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QRect>
#include <QWidget>

#include "platform/qtstrings.h"

namespace callog::ui {

inline constexpr int twipsPerPixel = 15;

constexpr int toPixels(int twips) { return (twips + twipsPerPixel / 2) / twipsPerPixel; }
constexpr int toTwips(int pixels) { return pixels * twipsPerPixel; }

inline void placeTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(toPixels(left), toPixels(top), toPixels(width), toPixels(height));
}

// "MS Sans Serif" 8.25 pt, falling back to the system's sans-serif.
inline QFont windowFont(bool bold = false) {
    QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QString fallback = f.family();
    f.setFamilies({QStringLiteral("MS Sans Serif"), fallback});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(8.25);
    f.setBold(bold);
    return f;
}

// Where the fallback font is wider than the designed one, lowers the label's
// font size until its text fits the designed box (down to 6.5 pt).
inline void shrinkToFit(QLabel* label) {
    QFont f = label->font();
    auto fits = [&] {
        const QFontMetrics m(f);
        const int flags = (label->wordWrap() ? Qt::TextWordWrap : 0) | Qt::AlignCenter;
        const QRect need = m.boundingRect(QRect(0, 0, label->width(), 100000), flags, label->text());
        return need.width() <= label->width() && need.height() <= label->height();
    };
    while (!fits() && f.pointSizeF() > 6.5) f.setPointSizeF(f.pointSizeF() - 0.25);
    label->setFont(f);
}

}  // namespace callog::ui
