#pragma once
// The command line: registro-viewer [OPTIONS] [LOG].

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include <QApplication>
#include <QString>
#include <QStringList>

#include "platform/logpath.h"
#include "platform/services.h"
#include "report/entriescsv.h"
#include "report/entriesreport.h"
#include "report/shownrows.h"
#include "report/summary.h"

namespace callog::app {

// Exit statuses of the program. A start that cannot open the log ends with 1
// as well, through the services' end of the program.
// Each says what became of the output.
namespace status {
inline constexpr int done = 0;         // written whole
inline constexpr int writeFailed = 1;  // standard output could not be written: the output is not whole
inline constexpr int usage = 2;        // nothing written: a wrong command line, a log that cannot be read,
                                       // or a standard output that is the log
inline constexpr int damaged = 3;      // written whole, of a log the viewer would take for damaged
inline constexpr int readFailed = 4;   // written, but a read of the log failed: the output is not the log's
inline constexpr int outOfMemory = 5;  // memory ran out: the output stops short
}  // namespace status

struct CommandLine {
    enum class Action { viewer, csv, summary, help, version, usageError };
    Action action = Action::viewer;
    QString error;           // usageError: what is wrong, one line in Italian
    QStringList logs;        // the LOG arguments, in their order
    bool recent = false;     // --recente: without a LOG, the last log opened
    bool recursive = false;  // --recursive: the logs under the folders given
    bool json = false;       // --json: JSON Lines instead of CSV
    report::Period period;   // --period, "all" by default
    std::optional<char> separator;
    report::Grouping grouping = report::Grouping::month;  // --summary
    bool byLog = false;                                   // --summary=log: a row per log
    int billingDay = report::firstBillingDay;             // --billing-day
    report::RowFilter filter;                             // --from, --to, --user
    report::RowOrder order;                               // --sort
};

// What stands in the way of reading a log found for the command line, as one
// line in Italian; nothing for a log that can be read.
std::optional<QString> logProblem(const platform::FoundLog& found);

// A report over the log in use: writes through the sink, says what it wrote.
using ReportRequest = std::function<report::PeriodReport(platform::Services&, const report::ByteSink&)>;
ReportRequest csvRequest(const CommandLine& line);
ReportRequest summaryRequest(const CommandLine& line);

// One report over one log (`log`, or the fixed path): the log found and
// opened once, every read of the run from that opened file; the report
// written to `output`, each trouble said in one line on standard error.
// Returns the exit status. Needs a core application and the installed
// services; changes no file, and leaves the log in use at `log`.
int reportOneLog(const ReportRequest& request, const std::optional<std::filesystem::path>& log, std::FILE* output);

// How the program was started for its windows: where a window can be seen,
// or where none can (no display, an offscreen platform).
enum class ViewerStart { windowed, console };

// Makes the log named for the viewer the log in use. When it cannot be read,
// says why in one line on standard error and, at a windowed start, in a
// message box too (through the installed services where an application
// exists already, else on an application of its own); then returns false and
// the program ends with status 2, without opening a window.
bool useViewerLog(const std::filesystem::path& given, ViewerStart start, int argc, char** argv);

// Reads the arguments after the program's name is taken off the front.
CommandLine parseCommandLine(const QStringList& arguments);

// The usage text, in Italian, ending with a line break.
QString usageText();

// "registro-viewer <version>", with a line break.
QString versionText();

// The command line Qt's application is given: the program's name alone. The
// program reads its arguments itself, so that none of them (a log named
// "-reverse" after "--", say) is taken for one of Qt's own options. Lives as
// long as the application.
class QtCommandLine {
public:
    explicit QtCommandLine(int argc, char** argv);
    QtCommandLine(const QtCommandLine&) = delete;
    QtCommandLine& operator=(const QtCommandLine&) = delete;

    int& argc() { return argc_; }
    char** argv() { return argv_; }

private:
    int argc_ = 1;
    char* argv_[2] = {};
};

// The application the windows run on: memory that runs out while an event is
// handled is said on standard error and, where a window can be seen, in a
// message box; then the program ends with status::outOfMemory, its files
// closed, instead of an abort.
class ViewerApplication final : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs the program for `argv`: with no argument the start window, as always;
// otherwise what the command line asks. Returns the exit status.
int run(int argc, char** argv);

}  // namespace callog::app
