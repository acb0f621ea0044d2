// Wine told apart from Windows, and the font engine Qt is asked for under it.

#include "platform/wine.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace callog::platform {

bool runsUnderWine() {
#ifdef _WIN32
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    // GetModuleHandleW adds no reference to the module, so there is nothing to release.
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

std::string platformUnderWine(bool wine, std::string_view asked) {
    if (!wine) return {};
    constexpr std::string_view windows = "windows";
    constexpr std::string_view freetype = "fontengine=freetype";
    if (asked.empty() || asked == windows) return std::string(windows) + ':' + std::string(freetype);
    // The colon is part of the comparison, so only options of the windows platform pass:
    // "windows:darkmode=1" becomes "windows:darkmode=1,fontengine=freetype", while "offscreen"
    // gives an empty result.
    if (asked.substr(0, windows.size() + 1) != "windows:") return {};
    if (asked.find("fontengine=") != std::string_view::npos) return {};
    return std::string(asked) + ',' + std::string(freetype);
}

void chooseFontEngine() {
#ifdef _WIN32
    const char* asked = std::getenv("QT_QPA_PLATFORM");
    const std::string platform = platformUnderWine(runsUnderWine(), asked != nullptr ? asked : "");
    // An empty result must not reach _putenv_s, which removes a variable given an empty value and
    // would lose the platform the user asked for.
    if (!platform.empty()) ::_putenv_s("QT_QPA_PLATFORM", platform.c_str());
#endif
}

}  // namespace callog::platform
