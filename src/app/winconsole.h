#pragma once
// The command line and the standard streams of the Windows program.

#include <QStringList>

namespace callog::app {

// Windows: a windowed program has no console of its own. Started from one, it writes its help,
// version and messages there; what the shell redirects stays redirected. The streams are binary,
// so that the bytes written (a CSV's "\r\n" line ends) reach them unchanged. Elsewhere nothing.
void prepareStandardStreams();

#ifdef _WIN32
// The arguments after the program's name, from the Unicode command line: argv holds only what
// the ANSI code page can spell.
QStringList commandArguments(int argc, char** argv);
#endif

}  // namespace callog::app
