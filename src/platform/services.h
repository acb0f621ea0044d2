#pragma once
// What the operating system provides that the core needs besides files: message
// boxes, today's date, the user's number format, the shell and ending the program.
// The application installs the Qt implementation; tests install their own.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace callog::platform {

struct CivilDate {
    int year = 0;
    unsigned month = 0;  // 1..12
    unsigned day = 0;    // 1..31
    bool operator==(const CivilDate&) const = default;
};

// The user's separators, taken as plain data.
struct NumberFormat {
    char16_t decimal = u',';
    char16_t group = u'.';
    bool operator==(const NumberFormat&) const = default;
};

inline constexpr NumberFormat italianFormat{u',', u'.'};
inline constexpr NumberFormat englishFormat{u'.', u','};

class Services {
public:
    virtual ~Services() = default;
    // A modal message with the critical icon, a single OK button and the given
    // title; returns when the user has closed it. The text is shown as plain text.
    virtual void messageBox(std::u16string_view text, std::u16string_view title) = 0;
    // The calendar date of the local system clock, read anew on every call.
    virtual CivilDate today() = 0;
    // True where today() is platform::systemToday(): the period rule then reads
    // that itself. Asked once, when the services are installed.
    virtual bool todayIsSystemToday() const { return false; }
    virtual NumberFormat numberFormat() = 0;
    // Opens a document or web address with the system's default handler.
    // Returns a value above 32 on success, as the Windows shell does.
    virtual std::int32_t openDocument(std::u16string_view address) = 0;
    // Ends the program at once. The real implementation does not return; a test
    // double records the call and returns.
    virtual void endProgram() = 0;
    // A steady clock's reading and a pause of the calling thread, for the short
    // waits on a file that another program is still writing. A test double
    // moves its own clock instead of sleeping.
    virtual std::chrono::steady_clock::time_point steadyNow();
    virtual void pause(std::chrono::milliseconds length);
};

// The installed services; there is always one (a silent default until the
// application or a test installs its own).
Services& services();
// Installs `s` (not owned) and returns the previous one; nullptr restores the default.
Services* installServices(Services* s);

}  // namespace callog::platform
