// The program's start: with no argument the start window; otherwise what the
// command line asks, a report without a window or the windows on a log.

#include "app/cli.h"
#include "app/winconsole.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "app/cliconsole.h"
#include "platform/consoleservices.h"
#include "platform/files.h"
#include "platform/streamtext.h"

namespace callog::app {
namespace {

#ifndef _WIN32
// An argument as the parser reads it: its bytes as a file's name is read, so
// that different arguments never give the same text.
QString argumentText(const char* argument) { return QString::fromStdU16String(platform::nativeText(argument)); }
#endif

}  // namespace

int run(int argc, char** argv) {
    if (argc <= 1) return runViewer(argc, argv);

    prepareStandardStreams();
    // The paths of the LOG arguments: on Windows their text; elsewhere the
    // bytes of the argument that names each, whatever they are.
    std::vector<std::filesystem::path> given;
#ifdef _WIN32
    const QStringList arguments = commandArguments(argc, argv);
    const CommandLine line = parseCommandLine(arguments);
    for (const QString& log : line.logs) given.emplace_back(log.toStdU16String());
#else
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << argumentText(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    for (const QString& log : line.logs) {
        for (int i = 1; i < argc; ++i) {
            if (arguments[i - 1] == log) {
                given.emplace_back(argv[i]);
                break;
            }
        }
    }
#endif
    // Lines as the system's text files end them, as the CSV's do.
    auto writeToStdout = [](const QString& text) {
        const QByteArray bytes = text.toUtf8();
        if (platform::writeLines(stdout, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
            return status::done;
        complain(QStringLiteral("impossibile scrivere sullo standard output"));
        return status::writeFailed;
    };
    switch (line.action) {
        case CommandLine::Action::help: return writeToStdout(usageText());
        case CommandLine::Action::version: return writeToStdout(versionText());
        case CommandLine::Action::usageError:
            complain(line.error);
            writeOut(stderr, QStringLiteral("Usare --help per l'aiuto.\n"));
            return status::usage;
        case CommandLine::Action::csv:
        case CommandLine::Action::summary: return runReportOf(line, given, argc, argv);
        case CommandLine::Action::viewer: break;
    }
    if (!given.empty() &&
        !useViewerLog(given.front(), platform::windowsCanBeShown() ? ViewerStart::windowed : ViewerStart::console, argc,
                      argv))
        return status::usage;
    return runViewer(argc, argv,
                     !given.empty() ? WindowedStart::namedLog
                     : line.recent  ? WindowedStart::recentLog
                                    : WindowedStart::startWindow);
}

}  // namespace callog::app
