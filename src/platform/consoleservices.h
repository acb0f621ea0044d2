#pragma once
// The services of a report run from the command line: no window, messages on
// standard error.

#include "platform/services.h"

namespace callog::platform {

class ConsoleServices final : public Services {
public:
    // Writes "title: text" as one line of UTF-8 on standard error.
    void messageBox(std::u16string_view text, std::u16string_view title) override;
    CivilDate today() override;
    // The separators of the user's locale (QLocale::system()).
    NumberFormat numberFormat() override;
    // Opens nothing: a report has no shell to hand addresses to.
    std::int32_t openDocument(std::u16string_view address) override;
    // Closes every file and ends with status 2 (a log that cannot be read).
    void endProgram() override;
};

}  // namespace callog::platform
