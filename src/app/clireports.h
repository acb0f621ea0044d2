#pragma once
// The command line's reports over one log or many, written without a window.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "app/clioptions.h"
#include "platform/logpath.h"
#include "platform/services.h"
#include "report/entriescsv.h"
#include "report/entriesreport.h"

namespace callog::app {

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

// The report `line` asks for (--csv, --json or --summary) over the logs
// `given` (none: the fixed path), one after another, on standard output;
// each trouble said in one line on standard error. Returns the exit status:
// the worst of the logs'.
int runReportOf(const CommandLine& line, const std::vector<std::filesystem::path>& given, int argc, char** argv);

}  // namespace callog::app
