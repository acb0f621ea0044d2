// The Windows program's own command line (UTF-16) and its standard streams.

#include "app/winconsole.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>
#endif

#include <cstdio>

namespace callog::app {

#ifdef _WIN32
namespace {

bool hasHandle(DWORD which) {
    const HANDLE h = ::GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE;
}

}  // namespace

void prepareStandardStreams() {
    const bool out = hasHandle(STD_OUTPUT_HANDLE);
    const bool err = hasHandle(STD_ERROR_HANDLE);
    if ((!out || !err) && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        // Read as well as write: only then does the system tell that the stream is a console.
        if (!out) static_cast<void>(std::freopen("CONOUT$", "w+", stdout));
        if (!err) static_cast<void>(std::freopen("CONOUT$", "w+", stderr));
    }
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
}

QStringList commandArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        return arguments;
    }
    QStringList arguments;
    for (int i = 1; i < count; ++i) arguments << QString::fromWCharArray(wide[i]);
    ::LocalFree(wide);
    return arguments;
}
#else
void prepareStandardStreams() {}
#endif

}  // namespace callog::app
