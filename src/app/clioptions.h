#pragma once
// The command line's options: what they ask for, the usage errors and the
// help; and the command line Qt's application is given.

#include <optional>

#include <QString>
#include <QStringList>

#include "report/entriesreport.h"
#include "report/shownrows.h"
#include "report/summary.h"

namespace callog::app {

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

}  // namespace callog::app
