#pragma once
// The conversions between the core's UTF-16 strings and dates and Qt's, for
// the Qt code of the platform layer and of the windows.

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include <QDate>
#include <QFileDevice>
#include <QString>

#include "platform/services.h"
#include "platform/systemerror.h"

namespace callog {

inline QString qstr(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string u16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

// A view of `text`'s characters, valid while `text` is unchanged.
inline std::u16string_view u16view(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

inline QDate qdate(const platform::CivilDate& d) {
    return QDate(d.year, static_cast<int>(d.month), static_cast<int>(d.day));
}

// Why `file` failed: the system's reason in Italian (`error`, taken when the
// call failed), or Qt's own text where the system gave none.
inline QString fileFailureText(std::error_code error, const QFileDevice& file) {
    return error ? qstr(platform::reasonText(error)) : file.errorString();
}

}  // namespace callog
