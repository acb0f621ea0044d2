#pragma once
// The services of a report run from the command line: no window, messages on
// standard error.

#include <QString>

#include "platform/services.h"

namespace callog::platform {

// `text` as it may be written to a terminal: every control character (U+0000
// to U+001F, U+007F, U+0080 to U+009F) as a visible escape "\x1b", so that a
// text from the log or a file's name can neither move the cursor nor send the
// terminal a command; a byte of a name that is no UTF-8 (U+DC80 to U+DCFF, as
// pathText keeps it) as "\xff". Every other character stays as it is.
QString terminalText(const QString& text);

// Whether a window the program opens can be seen: false without a display
// (Linux: neither DISPLAY nor WAYLAND_DISPLAY, nor a Qt platform named) or on
// Qt's offscreen and minimal platforms, where no one could close it.
bool windowsCanBeShown();

class ConsoleServices final : public Services {
public:
    // Writes "title: text" as one line of UTF-8 on standard error, its control
    // characters (line breaks too) escaped.
    void messageBox(std::u16string_view text, std::u16string_view title) override;
    CivilDate today() override;
    bool todayIsSystemToday() const override { return true; }
    // The separators of the user's locale (QLocale::system()).
    NumberFormat numberFormat() override;
    // Opens nothing: a report has no shell to hand addresses to.
    std::int32_t openDocument(std::u16string_view address) override;
    // Closes every file and ends with status 2 (a log that cannot be read).
    void endProgram() override;
};

}  // namespace callog::platform
