// The command line's reports: the logs of a run found, each one held open and
// reported on in turn, and what the run gathered written at its end.

#include "app/clireports.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include <QCoreApplication>
#include <QLocale>

#include "app/cliconsole.h"
#include "app/clistatus.h"
#include "localetext/csvoptions.h"
#include "logfile/format.h"
#include "platform/consoleservices.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/streamtext.h"
#include "report/csv.h"
#include "report/summarycsv.h"
#include "report/summaryreport.h"
#include "report/summarysum.h"
#include "state/shared.h"
#include "ui/userorder.h"

namespace callog::app {

std::optional<QString> logProblem(const platform::FoundLog& found) {
    const QString shown = shownPath(found.file);
    switch (found.check) {
        case platform::LogCheck::ok: return std::nullopt;
        case platform::LogCheck::missing: return QStringLiteral("il registro non esiste: ") + shown;
        case platform::LogCheck::notRegular: return QStringLiteral("il registro non è un file regolare: ") + shown;
        case platform::LogCheck::unreadable:
            return QStringLiteral("il registro non si può leggere: ") + shown +
                   (found.error ? QStringLiteral(" (") + reasonOf(found.error) + QLatin1Char(')') : QString());
        case platform::LogCheck::ambiguous: {
            QStringList names;
            for (const std::filesystem::path& name : found.alike) names << shownPath(name.filename());
            const QString last = names.takeLast();
            return QStringLiteral("non si sa quale registro usare: nella cartella %1 non c'è %2, ma ci sono %3 e %4")
                .arg(shownPath(found.file.parent_path()), shownPath(found.file.filename()),
                     names.join(QStringLiteral(", ")), last);
        }
    }
    return QStringLiteral("il registro non si può leggere: ") + shown;
}

namespace {

// The rows a report writes: those of the period through the command line's filter and order.
void useShownRows(const CommandLine& line) {
    report::shownView().setFilter(line.filter);
    report::shownView().setOrder(line.order, ui::userOrder(QLocale::system()));
}

// A log of a report run: its file (nothing: the fixed path) and its path as
// given or found, which names it in a run over several.
struct ReportLog {
    std::optional<std::filesystem::path> file;
    QString shown;
};

// Says on standard error which cost makes the log damaged; `log` names the
// log in a run over several.
void complainDamaged(const report::DamagedCost& d, const QString* log) {
    complain(QStringLiteral("registro danneggiato: ") + (log != nullptr ? *log + QStringLiteral(": ") : QString()) +
             QStringLiteral("la voce %1 ha il costo \"%2\", ").arg(d.entry).arg(QString::fromStdU16String(d.text)) +
             (d.overflow ? QStringLiteral("con cui il costo totale supera il massimo di un numero")
                         : QStringLiteral("che non si può convertire in un numero")));
}

// The progress of a run over several logs, as one line on standard error
// that each log done writes anew; only on a terminal.
class ProgressLine {
public:
    explicit ProgressLine(std::size_t logs) : logs_(logs), shown_(logs > 1 && platform::isTerminal(stderr)) {}
    ~ProgressLine() { clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void show(std::size_t done) {
        if (!shown_) return;
        text_ = QStringLiteral("registri letti: %1 di %2").arg(done).arg(logs_);
        writeOut(stderr, QLatin1Char('\r') + text_);
    }

    // Takes the line away, so that what comes next on standard error starts clean.
    void clear() {
        if (text_.isEmpty()) return;
        writeOut(stderr, QLatin1Char('\r') + QString(text_.size(), QLatin1Char(' ')) + QLatin1Char('\r'));
        text_.clear();
    }

private:
    std::size_t logs_;
    bool shown_;
    QString text_;
};

// Holds the log in use open for one report: every routine of the run reads
// that one opened file.
class HeldLog {
public:
    explicit HeldLog(std::error_code& error) : held_(platform::holdFile(platform::logPath(), error)) {}
    ~HeldLog() {
        platform::closeAllFiles();
        platform::releaseHeldFile();
    }
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;
    explicit operator bool() const { return held_; }

private:
    bool held_;
};

// One log of a report run (`file`, or the fixed path): found and checked,
// made the log in use and opened once, every read of the run from that opened
// file; then `report(services, sink)`, written through `out` into `output`.
// Its outcome is the log's exit status, each trouble said in one line;
// `several` names the log in a run over several.
int reportLogTo(const std::optional<std::filesystem::path>& file, const QString* several, const QString& writeFailed,
                std::FILE* output, platform::StreamText& out, bool& writeOk, const report::ByteSink& sink,
                const ReportRequest& report) {
    const platform::FoundLog found = file ? platform::findLogFile(*file) : platform::findFixedLog();
    if (const auto problem = logProblem(found)) {
        complain(*problem);
        return status::usage;
    }
    if (file) platform::useLogFile(found.file);
    const QString shown = file ? QString::fromStdU16String(platform::logPath()) : shownPath(found.file);

    std::error_code holdError;
    const HeldLog held(holdError);
    if (!held) {
        complain(QStringLiteral("il registro non si può leggere: ") + shown + QStringLiteral(" (") +
                 reasonOf(holdError) + QLatin1Char(')'));
        return status::usage;
    }
    // A standard output that is the log itself (a redirection onto it or onto
    // a link of it) is never written: the report would change the log.
    const auto logFile = platform::heldFileState();
    const auto outFile = platform::streamState(output);
    if (logFile && outFile && logFile->identity == outFile->identity) {
        complain(QStringLiteral("lo standard output è il registro stesso (") + shown +
                 QStringLiteral("): il rapporto non viene scritto, per non cambiare il registro"));
        return status::usage;
    }

    const std::uint64_t failuresBefore = platform::readFailures().count;
    bool outOfMemory = false;
    report::PeriodReport written;
    try {
        written = report(platform::services(), sink);
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    if (!out.flush()) writeOk = false;
    const platform::ReadFailures failures = platform::readFailures();
    const bool readFailed = failures.count != failuresBefore;

    // A log that shrank while it was read, below what its header announces:
    // the entries past its end were read as empty slots.
    const auto logAtEnd = platform::heldFileState();
    const std::uint64_t announced = (static_cast<std::uint64_t>(std::max<int>(numcollegamenti, 0)) + 1) * slotSize;
    if (logFile && logAtEnd && logAtEnd->size < logFile->size && logAtEnd->size < announced) {
        complain(QStringLiteral("il registro si è accorciato durante la lettura: %1 (%2 byte, l'intestazione ne "
                                "annuncia %3)")
                     .arg(shown)
                     .arg(logAtEnd->size)
                     .arg(announced));
    }

    if (outOfMemory) {
        complain(QStringLiteral("memoria esaurita: il rapporto su %1 è incompleto").arg(shown));
        return status::outOfMemory;
    }
    if (!written.opened) {
        // Nothing written: the loader's own message said that the log did not open.
        complain(QStringLiteral("il registro non si può leggere: ") + shown);
        return status::usage;
    }
    if (!written.written || !writeOk) {
        complain(writeFailed);
        return status::writeFailed;
    }
    if (readFailed) {
        complain(QStringLiteral("la lettura del registro non è riuscita: %1 (%2): il rapporto è incompleto")
                     .arg(shown, reasonOf(failures.last)));
        if (written.damaged) complainDamaged(*written.damaged, several);
        return status::readFailed;
    }
    if (!written.checked) {
        complain(QStringLiteral("i costi del registro non si sono potuti controllare: ") + shown);
        return status::readFailed;
    }
    if (written.damaged) {
        complainDamaged(*written.damaged, several);
        return status::damaged;
    }
    return status::done;
}

// Starts reading `log` ahead, when it is found to be a log that can be read.
void readAhead(const ReportLog& log) {
    const platform::FoundLog found = log.file ? platform::findLogFile(*log.file) : platform::findFixedLog();
    if (found.check == platform::LogCheck::ok) platform::readAhead(found.file);
}

// One log of a run over `logs`: reportLogTo on standard output, `report(services,
// sink, log)` being its report.
template <typename Report>
int reportLog(const ReportLog& log, const ReportLog* next, bool several, const QString& writeFailed,
              platform::Services&, platform::StreamText& out, bool& writeOk, const report::ByteSink& sink,
              Report& report) {
    return reportLogTo(log.file, several ? &log.shown : nullptr, writeFailed, stdout, out, writeOk, sink,
                       [&](platform::Services& services, const report::ByteSink& to) {
                           // The next log is read from the system while this one is reported.
                           if (next != nullptr) readAhead(*next);
                           return report(services, to, log);
                       });
}

// The log of the run that standard output writes into, if any: looked at by
// its path before anything is read (each log's own run checks it again on the
// file it holds open).
std::optional<QString> logOnStandardOutput(const std::vector<ReportLog>& logs) {
    const auto out = platform::standardOutputState();
    if (!out) return std::nullopt;
    for (const ReportLog& log : logs) {
        const platform::FoundLog found = log.file ? platform::findLogFile(*log.file) : platform::findFixedLog();
        if (found.check != platform::LogCheck::ok) continue;
        const auto state = platform::stateAt(found.file);
        if (!state || state->identity != out->identity) continue;
        // Named as the log's own run names it: its absolute path.
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(found.file, ec);
        return shownPath((ec ? found.file : absolute).lexically_normal());
    }
    return std::nullopt;
}

// Runs a report over `logs`, one after another, on the core application alone
// (no display, no platform plugin) with the console's services: reportLog for
// each, then `finish(sink)`, which writes what the run gathered (false when
// the sink refused it). The exit status is the worst of the logs' (a damaged
// log over one that cannot be read); a standard output that cannot be written
// ends the run at once with its own.
template <typename Report, typename Finish>
int runReport(const std::vector<ReportLog>& logs, bool several, const QString& writeFailed, int argc, char** argv,
              Report&& report, Finish&& finish) {
    QtCommandLine qt(argc, argv);
    QCoreApplication application(qt.argc(), qt.argv());
    platform::ConsoleServices services;
    platform::Services* previous = platform::installServices(&services);

    int result = status::done;
    if (const auto log = logOnStandardOutput(logs)) {
        // Nothing is written, not even the reports of the other logs into this one.
        complain(QStringLiteral("lo standard output è il registro stesso (") + *log +
                 QStringLiteral("): il rapporto non viene scritto, per non cambiare il registro"));
        platform::installServices(previous);
        return status::usage;
    }
    {
        bool writeOk = true;
        platform::StreamText out(stdout);
        const report::ByteSink sink = [&](std::string_view bytes) {
            writeOk = out.write(bytes);
            return writeOk;
        };
        ProgressLine progress(logs.size());
        for (std::size_t i = 0; i < logs.size(); ++i) {
            progress.clear();
            const ReportLog* next = i + 1 < logs.size() ? &logs[i + 1] : nullptr;
            const int logStatus = reportLog(logs[i], next, several, writeFailed, services, out, writeOk, sink, report);
            platform::closeAllFiles();
            // What the reading of the logs freed goes back to the system every
            // so many logs, so that memory stays the same however many are read.
            if (i % 64 == 63) platform::returnFreeMemory();
            if (logStatus == status::writeFailed) {
                result = logStatus;
                break;
            }
            result = std::max(result, logStatus);
            progress.show(i + 1);
        }
        progress.clear();
        platform::dropReadAhead();
        if (result != status::writeFailed && (!finish(sink) || !out.flush() || !writeOk)) {
            complain(writeFailed);
            result = status::writeFailed;
        }
    }
    platform::closeAllFiles();
    platform::installServices(previous);
    return result;
}

int runCsv(const CommandLine& line, const std::vector<ReportLog>& logs, bool several, int argc, char** argv) {
    std::optional<report::CsvOptions> options;
    const report::EntriesForm form = line.json ? report::EntriesForm::jsonLines : report::EntriesForm::csv;
    return runReport(
        logs, several,
        line.json ? QStringLiteral("impossibile scrivere il JSON sullo standard output")
                  : QStringLiteral("impossibile scrivere il CSV sullo standard output"),
        argc, argv,
        [&](platform::Services& services, const report::ByteSink& sink, const ReportLog& log) {
            if (!options) options = localetext::csvOptions(QLocale::system(), services.numberFormat(), line.separator);
            // Into the same string for every log: nothing that outlives a log is made while it is read.
            if (several) {
                if (!options->registro) options->registro.emplace();
                options->registro->assign(log.shown.toStdU16String());
            }
            useShownRows(line);
            report::PeriodReport written = report::writePeriodCsv(line.period, *options, sink, form);
            // One header for the whole run.
            if (written.opened) options->header = false;
            return written;
        },
        [](const report::ByteSink&) { return true; });
}

int runSummary(const CommandLine& line, const std::vector<ReportLog>& logs, bool several, int argc, char** argv) {
    report::Summary summed;  // of the grouping asked for, or a row per log
    // A row per log: its place in `logs`, its name given when the run ends.
    // Made at their full size first, so that no allocation that outlives a
    // log is made among those of its reading (the freed blocks of each read
    // would otherwise be left behind it, and the heap would grow by a read's
    // buffers for every log).
    std::vector<std::size_t> rowLog;
    if (line.byLog) {
        summed.rows.reserve(logs.size());
        rowLog.reserve(logs.size());
    }
    bool anyRead = false;
    platform::NumberFormat format;
    return runReport(
        logs, several,
        line.json ? QStringLiteral("impossibile scrivere il JSON sullo standard output")
                  : QStringLiteral("impossibile scrivere il CSV sullo standard output"),
        argc, argv,
        [&](platform::Services& services, const report::ByteSink&, const ReportLog& log) {
            format = services.numberFormat();
            useShownRows(line);
            report::PeriodSummaries read = report::periodSummaries(line.period, line.billingDay, format);
            report::PeriodReport outcome;
            outcome.opened = read.opened;
            outcome.checked = read.checked;
            outcome.written = true;  // at the end of the run
            outcome.damaged = std::move(read.damaged);
            if (!read.opened) return outcome;
            anyRead = true;
            if (line.byLog) {
                report::SummaryRow& row = summed.rows.emplace_back(read.summaries.byUser.total);
                row.kind = report::SummaryRow::Kind::user;
                rowLog.push_back(static_cast<std::size_t>(&log - logs.data()));
                report::addRow(summed.total, read.summaries.byUser.total);
            } else {
                report::addSummary(
                    summed, line.grouping == report::Grouping::month ? read.summaries.byMonth : read.summaries.byUser);
            }
            return outcome;
        },
        [&](const report::ByteSink& sink) {
            if (!anyRead) return true;
            for (std::size_t i = 0; i < rowLog.size(); ++i)
                summed.rows[i].user = logs[rowLog[i]].shown.toStdU16String();
            // Added in the order of their texts; written as the user's language sorts them.
            if (!line.byLog && line.grouping == report::Grouping::user)
                report::sortUsers(summed, ui::userOrder(QLocale::system()));
            const std::u16string header = line.byLog ? std::u16string(u"Registro") : report::groupHeader(line.grouping);
            if (line.json) {
                const std::string key = line.byLog                                 ? "registro"
                                        : line.grouping == report::Grouping::month ? "mese"
                                                                                   : "utente";
                return sink(report::summaryJsonLines(summed.rows, summed.total, key));
            }
            return sink(report::summaryCsv(summed.rows, summed.total, header, format,
                                           line.separator.value_or(report::defaultSeparator(format))));
        });
}

// The logs of a report: the fixed path without LOG; each LOG as given (a
// folder: its Registro.dat); with --recursive, every log under each folder.
// What cannot be searched, and a folder without any log, is said on standard
// error and raises `result` to the status of a log that cannot be read.
std::vector<ReportLog> reportLogs(const CommandLine& line, const std::vector<std::filesystem::path>& given,
                                  int& result) {
    std::vector<ReportLog> logs;
    if (given.empty())
        logs.push_back({std::nullopt, QString::fromStdU16String(std::u16string(platform::fixedLogPath))});
    for (const std::filesystem::path& path : given) {
        std::error_code ec;
        if (line.recursive && std::filesystem::is_directory(path, ec)) {
            const platform::LogTree tree = platform::findLogsUnder(path);
            for (const auto& folder : tree.unlisted) {
                complain(QStringLiteral("la cartella non si può leggere: ") + shownPath(folder));
                result = status::usage;
            }
            if (tree.logs.empty() && tree.unlisted.empty()) {
                complain(QStringLiteral("nessun registro nella cartella: ") + shownPath(path));
                result = status::usage;
            }
            for (const auto& log : tree.logs) logs.push_back({log, shownPath(log)});
        } else {
            // A folder is named by the Registro.dat found in it.
            logs.push_back({path, std::filesystem::is_directory(path, ec) ? shownPath(platform::findLogFile(path).file)
                                                                          : shownPath(path)});
        }
    }
    return logs;
}

}  // namespace

int runReportOf(const CommandLine& line, const std::vector<std::filesystem::path>& given, int argc, char** argv) {
    int result = status::done;
    const std::vector<ReportLog> logs = reportLogs(line, given, result);
    if (logs.empty()) return result;
    const bool several = logs.size() > 1 || line.recursive;
    const int reported = line.action == CommandLine::Action::summary ? runSummary(line, logs, several, argc, argv)
                                                                     : runCsv(line, logs, several, argc, argv);
    return reported == status::writeFailed ? reported : std::max(result, reported);
}

int reportOneLog(const ReportRequest& request, const std::optional<std::filesystem::path>& log, std::FILE* output) {
    platform::StreamText out(output);
    bool writeOk = true;
    const report::ByteSink sink = [&](std::string_view bytes) {
        writeOk = out.write(bytes);
        return writeOk;
    };
    const int result = reportLogTo(log, nullptr, QStringLiteral("impossibile scrivere il CSV sullo standard output"),
                                   output, out, writeOk, sink, request);
    platform::closeAllFiles();
    return result;
}

ReportRequest csvRequest(const CommandLine& line) {
    return [line](platform::Services& services, const report::ByteSink& sink) {
        const report::CsvOptions options =
            localetext::csvOptions(QLocale::system(), services.numberFormat(), line.separator);
        return report::writePeriodCsv(line.period, options, sink,
                                      line.json ? report::EntriesForm::jsonLines : report::EntriesForm::csv);
    };
}

ReportRequest summaryRequest(const CommandLine& line) {
    return [line](platform::Services& services, const report::ByteSink& sink) {
        const platform::NumberFormat format = services.numberFormat();
        report::SummaryReport summary = report::periodSummaryCsv(
            line.period, line.grouping, line.billingDay, format,
            line.separator.value_or(report::defaultSeparator(format)), ui::userOrder(QLocale::system()));
        report::PeriodReport written;
        written.opened = summary.opened;
        written.checked = summary.checked;
        written.written = summary.opened && sink(summary.csv);
        written.damaged = std::move(summary.damaged);
        return written;
    };
}

}  // namespace callog::app
