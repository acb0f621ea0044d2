/*
 * Turns a failed system call into an Italian phrase for the user. A caller clears the error state,
 * makes the library call and, if that fails, takes lastSystemError at once and hands the code to
 * reasonText. The state is the calling thread's errno and, on Windows, its GetLastError value too,
 * so another system call in between may replace the reason.
 */
#include "platform/systemerror.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/files_native.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace callog::platform {

std::u16string reasonText(std::error_code error) {
    const struct {
        std::errc condition;
        const char16_t* text;
    } known[] = {
        {std::errc::no_space_on_device, u"il disco è pieno"},
        {std::errc::read_only_file_system, u"il disco è di sola lettura"},
        {std::errc::permission_denied, u"permesso negato"},
        {std::errc::operation_not_permitted, u"operazione non permessa"},
        {std::errc::io_error, u"errore di lettura o scrittura del dispositivo"},
        {std::errc::filename_too_long, u"il nome è troppo lungo"},
        {std::errc::too_many_files_open, u"troppi file aperti"},
        {std::errc::too_many_files_open_in_system, u"troppi file aperti nel sistema"},
        {std::errc::not_enough_memory, u"memoria esaurita"},
        {std::errc::no_such_file_or_directory, u"il file non esiste"},
        {std::errc::not_a_directory, u"una parte del percorso non è una cartella"},
        {std::errc::is_a_directory, u"è una cartella"},
        {std::errc::too_many_symbolic_link_levels, u"troppi collegamenti simbolici nel percorso"},
        {std::errc::file_too_large, u"il file è troppo grande"},
        {std::errc::no_such_device, u"il dispositivo non esiste"},
        {std::errc::no_such_device_or_address, u"il dispositivo non esiste"},
        {std::errc::device_or_resource_busy, u"il dispositivo è occupato"},
    };
    // Comparing a code with a std::errc asks the code's category whether they are equivalent, so a
    // Windows code matches as well as an errno value: ERROR_DISK_FULL and ENOSPC both find
    // no_space_on_device.
    for (const auto& k : known)
        if (error == k.condition) return k.text;
#ifdef EDQUOT
    if (error == std::error_code(EDQUOT, std::generic_category())) return u"lo spazio concesso sul disco è esaurito";
#endif
    return nativeText(error.message());
}

void clearSystemError() {
    errno = 0;
#ifdef _WIN32
    ::SetLastError(0);
#endif
}

// On Windows a nonzero GetLastError wins over errno, so clearSystemError has to reset both
// beforehand: a stale Win32 value would hide the errno of a later C runtime failure.
std::error_code lastSystemError() {
#ifdef _WIN32
    // Qt's files call Win32, which leaves its reason in GetLastError; the C
    // runtime's calls leave theirs in errno.
    if (::GetLastError() == 0 && errno != 0) return {errno, std::generic_category()};
#endif
    return native::lastError();
}

}  // namespace callog::platform
