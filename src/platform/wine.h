#pragma once
// The Windows program run under Wine: Wine's GDI leaves the text of line edits
// undrawn, so there Qt's Windows platform draws glyphs with FreeType instead.
// On Windows itself and elsewhere nothing changes.

#include <string>
#include <string_view>

namespace callog::platform {

// Whether the program runs under Wine (ntdll.dll exports wine_get_version).
bool runsUnderWine();

// The Qt platform to ask for, given whether Wine runs the program and the
// platform already asked for (QT_QPA_PLATFORM, empty when unset): the Windows
// one with the FreeType engine, its other options kept. Empty when nothing is
// to change: not under Wine, another platform, or an engine already named.
std::string platformUnderWine(bool wine, std::string_view asked);

// Asks Qt for that platform (QT_QPA_PLATFORM), before the application is made.
void chooseFontEngine();

}  // namespace callog::platform
