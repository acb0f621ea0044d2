#pragma once
// Why a call of the system failed, in the user's words.

#include <string>
#include <system_error>

namespace callog::platform {

// The reason of `error` in Italian ("il disco è pieno", "troppi file aperti",
// "il nome è troppo lungo", ...), lower case, without a final stop; the
// system's own text for a reason this table does not know.
std::u16string reasonText(std::error_code error);

// The reason the system gave for the last call of this thread that failed
// (errno, or GetLastError on Windows), for a call through a library that
// keeps no reason of its own; cleared first, so that a call that failed
// without giving one leaves none (an empty error_code).
void clearSystemError();
std::error_code lastSystemError();

}  // namespace callog::platform
