// The command line: its options and help, the reports it writes without a window, the start of the windows
// otherwise.

#include "app/cli.h"
#include "app/winconsole.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include "localetext/csvoptions.h"
#include "logfile/format.h"
#include "platform/consoleservices.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/memory.h"
#include "platform/oledate.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "platform/streamtext.h"
#include "platform/systemerror.h"
#include "report/csv.h"
#include "report/entriescsv.h"
#include "report/entriesreport.h"
#include "report/summarycsv.h"
#include "report/summaryreport.h"
#include "report/summarysum.h"
#include "state/shared.h"
#include "ui/qttranslations.h"
#include "ui/userorder.h"
#include "ui/viewer/openlog.h"
#include "ui/viewer/program.h"

#ifndef CALLOG_VERSION
#error "CALLOG_VERSION names the project's version"
#endif

namespace callog::app {
namespace {

const QString programName = QStringLiteral("registro-viewer");

// Every option of the command line, in the order the usage lists them.
struct OptionEntry {
    QStringList names;
    QString valueName;  // empty for a switch
    QString description;
};

const std::vector<OptionEntry>& optionTable() {
    static const std::vector<OptionEntry> table = {
        {{QStringLiteral("csv")},
         {},
         QStringLiteral("scrive le voci del periodo in CSV sullo standard output ed esce, senza finestre")},
        {{QStringLiteral("json")},
         {},
         QStringLiteral("scrive le voci (o, con --summary, il riepilogo) in JSON Lines invece che in CSV")},
        {{QStringLiteral("summary")},
         QStringLiteral("month|user|log"),
         QStringLiteral("scrive il riepilogo del periodo, per mese (month), per utente (user) o per registro "
                        "(log), in CSV sullo standard output ed esce, senza finestre")},
        {{QStringLiteral("recursive")},
         {},
         QStringLiteral("per --csv, --json e --summary: ogni Registro.dat (maiuscole o minuscole) nelle cartelle "
                        "date e nelle loro sottocartelle, in ordine di percorso")},
        {{QStringLiteral("billing-day")},
         QStringLiteral("D"),
         QStringLiteral("il giorno di inizio dei mesi per --summary, da 1 a 28 (predefinito 1)")},
        {{QStringLiteral("period")},
         QStringLiteral("all|month|months:N"),
         QStringLiteral("il periodo per --csv e --summary: Tutti (all, il predefinito), Ultimo mese (month), Ultimi N "
                        "mesi (months:N)")},
        {{QStringLiteral("separator")},
         QStringLiteral("semicolon|comma|tab"),
         QStringLiteral(
             "il separatore dei campi per --csv e --summary (predefinito: \";\" dove il separatore decimale è la "
             "virgola, \",\" altrimenti)")},
        {{QStringLiteral("from")},
         QStringLiteral("AAAA-MM-GG"),
         QStringLiteral("per --csv e --summary, solo le voci da questo giorno in poi (le voci senza data escluse)")},
        {{QStringLiteral("to")},
         QStringLiteral("AAAA-MM-GG"),
         QStringLiteral("per --csv e --summary, solo le voci fino a questo giorno compreso (le voci senza data "
                        "escluse)")},
        {{QStringLiteral("user")},
         QStringLiteral("NOME"),
         QStringLiteral("per --csv e --summary, solo le voci di questo utente (senza gli spazi attorno, maiuscole e "
                        "minuscole distinte); ripetuta, di uno qualsiasi degli utenti")},
        {{QStringLiteral("sort")},
         QStringLiteral("data|ora|durata|costo|utente[,desc]"),
         QStringLiteral("l'ordine delle voci di --csv, come nella griglia: per data, ora, durata, costo (i costi non "
                        "leggibili in fondo) o utente, crescente o, con \",desc\", decrescente (predefinito: "
                        "l'ordine del registro)")},
        {{QStringLiteral("recente")},
         {},
         QStringLiteral("senza LOG, apre il visualizzatore sull'ultimo registro aperto, o chiede quale aprire "
                        "(senza crearne uno)")},
        {{QStringLiteral("h"), QStringLiteral("help")}, {}, QStringLiteral("mostra questo aiuto ed esce")},
        {{QStringLiteral("V"), QStringLiteral("version")}, {}, QStringLiteral("mostra la versione ed esce")},
    };
    return table;
}

QString optionNames(const OptionEntry& option) {
    QStringList shown;
    for (const QString& name : option.names)
        shown << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString text = shown.join(QStringLiteral(", "));
    if (!option.valueName.isEmpty()) text += QLatin1Char('=') + option.valueName;
    return text;
}

// An option's name as the user wrote it among `arguments`: "--x" or "-x".
QString writtenOption(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--")) break;
        for (const QLatin1String dashes : {QLatin1String("--"), QLatin1String("-")}) {
            if (argument.startsWith(dashes) && argument.mid(dashes.size()).section(QLatin1Char('='), 0, 0) == name)
                return dashes + name;
        }
    }
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Turns QCommandLineParser's own (English) complaint into Italian, naming
// options as they were written.
QString parserError(const QCommandLineParser& parser, const QStringList& arguments) {
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().constFirst();
        const QString written = writtenOption(arguments, name);
        QString error = QStringLiteral("opzione sconosciuta: ") + written;
        // "-chiamate.dat": a log whose name starts with a dash, most likely.
        if (name.size() > 1 && !written.startsWith(QLatin1String("--")))
            error += QStringLiteral(" (un LOG il cui nome comincia con \"-\" va scritto dopo \"--\")");
        return error;
    }
    const QString text = parser.errorText();
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    if (const auto m = missing.match(text); m.hasMatch()) return QStringLiteral("manca il valore di ") + m.captured(1);
    if (const auto m = unexpected.match(text); m.hasMatch())
        return QStringLiteral("l'opzione non vuole un valore: ") + m.captured(1);
    return QStringLiteral("argomenti non validi");
}

// A whole number written in decimal digits alone, leading zeros allowed, from
// `low` to `high`; nothing otherwise.
std::optional<int> plainNumber(const QString& text, int low, int high) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    qsizetype first = 0;
    while (first + 1 < text.size() && text.at(first) == QLatin1Char('0')) ++first;
    if (text.size() - first > 9) return std::nullopt;  // beyond any bound here
    const int n = text.mid(first).toInt();
    if (n < low || n > high) return std::nullopt;
    return n;
}

std::optional<report::Period> periodNamed(const QString& name) {
    if (name == QLatin1String("all")) return report::Period{1, 0};
    if (name == QLatin1String("month")) return report::Period{3, 0};
    if (name.startsWith(QLatin1String("months:"))) {
        // The number the months box takes, 1 to 32767.
        const auto n = plainNumber(name.mid(7), 1, 32767);
        if (!n) return std::nullopt;
        return report::Period{3, static_cast<std::int16_t>(*n - 1)};
    }
    return std::nullopt;
}

// False when the text could not be written whole.
bool writeOut(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return platform::writeText(stream, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// One line on standard error; what it quotes (a file's name, a cost text from
// the log, an option's value) may hold control characters, which are escaped.
void complain(const QString& line) {
    writeOut(stderr, platform::terminalText(programName + QStringLiteral(": ") + line) + QLatin1Char('\n'));
}

QString shownPath(const std::filesystem::path& path) { return QString::fromStdU16String(platform::pathText(path)); }

#ifndef _WIN32
// An argument as the parser reads it: its bytes as a file's name is read, so
// that different arguments never give the same text.
QString argumentText(const char* argument) { return QString::fromStdU16String(platform::nativeText(argument)); }
#endif

QString reasonOf(std::error_code error) { return QString::fromStdU16String(platform::reasonText(error)); }

}  // namespace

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

std::optional<report::SortColumn> sortColumnNamed(const QString& name) {
    static const std::pair<QLatin1String, report::SortColumn> names[] = {
        {QLatin1String("data"), report::SortColumn::data},     {QLatin1String("ora"), report::SortColumn::ora},
        {QLatin1String("durata"), report::SortColumn::durata}, {QLatin1String("costo"), report::SortColumn::costo},
        {QLatin1String("utente"), report::SortColumn::utente},
    };
    for (const auto& [text, column] : names)
        if (name == text) return column;
    return std::nullopt;
}

// --from, --to, --user and --sort into `line`; what is wrong, if anything.
std::optional<QString> parseShownRows(const QCommandLineParser& parser, bool csv, bool summary, CommandLine& line) {
    for (const QString& name : {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("sort")})
        if (parser.values(name).size() > 1) return QStringLiteral("--%1 data più volte").arg(name);
    for (const QString& name : {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("user")})
        if (parser.isSet(name) && !csv && !summary)
            return QStringLiteral("--%1 vale solo con --csv o --summary").arg(name);
    if (parser.isSet(QStringLiteral("sort")) && !csv) return QStringLiteral("--sort vale solo con --csv");

    for (const auto& [name, bound] :
         {std::pair{QStringLiteral("from"), &line.filter.from}, std::pair{QStringLiteral("to"), &line.filter.to}}) {
        if (!parser.isSet(name)) continue;
        const QString value = parser.value(name);
        *bound = report::isoDate(value.toStdString());
        if (!*bound) return QStringLiteral("data non valida per --%1 (AAAA-MM-GG): %2").arg(name, value);
    }
    if (line.filter.from && line.filter.to &&
        platform::civilToOle(*line.filter.from) > platform::civilToOle(*line.filter.to))
        return QStringLiteral("la data di --from (%1) viene dopo quella di --to (%2)")
            .arg(parser.value(QStringLiteral("from")), parser.value(QStringLiteral("to")));
    for (const QString& user : parser.values(QStringLiteral("user"))) {
        if (user.trimmed().isEmpty()) return QStringLiteral("utente vuoto per --user");
        line.filter.users.push_back(user.toStdU16String());
    }
    if (parser.isSet(QStringLiteral("sort"))) {
        const QString value = parser.value(QStringLiteral("sort"));
        QString key = value;
        if (key.endsWith(QLatin1String(",desc"))) {
            key.chop(5);
            line.order.descending = true;
        }
        line.order.column = sortColumnNamed(key);
        if (!line.order.column) return QStringLiteral("ordine non valido per --sort: ") + value;
    }
    return std::nullopt;
}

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

// One log of a run over `logs`: reportLogTo on standard output, `report(services,
// sink, log)` being its report.
template <typename Report>
int reportLog(const ReportLog& log, bool several, const QString& writeFailed, platform::Services&,
              platform::StreamText& out, bool& writeOk, const report::ByteSink& sink, Report& report) {
    return reportLogTo(
        log.file, several ? &log.shown : nullptr, writeFailed, stdout, out, writeOk, sink,
        [&](platform::Services& services, const report::ByteSink& to) { return report(services, to, log); });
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
            const int logStatus = reportLog(logs[i], several, writeFailed, services, out, writeOk, sink, report);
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
            if (!options) options = ui::csvOptions(QLocale::system(), services.numberFormat(), line.separator);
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

int runReportOf(const CommandLine& line, const std::vector<std::filesystem::path>& given, int argc, char** argv) {
    int result = status::done;
    const std::vector<ReportLog> logs = reportLogs(line, given, result);
    if (logs.empty()) return result;
    const bool several = logs.size() > 1 || line.recursive;
    const int reported = line.action == CommandLine::Action::summary ? runSummary(line, logs, several, argc, argv)
                                                                     : runCsv(line, logs, several, argc, argv);
    return reported == status::writeFailed ? reported : std::max(result, reported);
}

// Memory ran out under the windows: said on standard error and, where a
// window can be seen, in a message box; then the program ends with its
// status, its files closed, instead of an abort.
[[noreturn]] void viewerOutOfMemory() {
    platform::closeAllFiles();
    try {
        complain(QStringLiteral("memoria esaurita: il programma termina"));
        if (platform::windowsCanBeShown())
            platform::services().messageBox(u"Memoria esaurita: il programma termina.", u"Attenzione");
    } catch (const std::bad_alloc&) {
        // Not even that much memory: the status says it.
    }
    std::fflush(stderr);
    std::_Exit(status::outOfMemory);
}

// How the windows start.
enum class WindowedStart {
    startWindow,  // the start window alone, as without arguments
    namedLog,     // the viewer at once on the log named
    recentLog,    // the viewer at once on the last log opened, or on the one the user chooses
};

// --recente: makes the last log opened (or the one chosen) the log in use;
// false when the user chose none, and nothing was created.
bool useRecentLog() {
    const std::optional<std::filesystem::path> file = ui::recentLogAtStart();
    if (!file) return false;
    platform::useLogFile(*file);
    return true;
}

int runViewer(int argc, char** argv, WindowedStart how = WindowedStart::startWindow) {
    QtCommandLine qt(argc, argv);
    ViewerApplication application(qt.argc(), qt.argv());

    platform::QtServices services;
    platform::installServices(&services);
    // Qt's dialogs and menus in the user's language; the program's own texts are Italian.
    ui::installQtTranslations(QLocale::system());
    if (how == WindowedStart::recentLog && !useRecentLog()) return status::done;

    ui::Program program;
    // The program decides its end itself: when neither of its windows is open.
    QObject::connect(&program, &ui::Program::finished, &application, &QApplication::quit, Qt::QueuedConnection);
    try {
        program.start();
        if (how != WindowedStart::startWindow) ui::showViewerOnNamedLog(program);
        return QApplication::exec();
    } catch (const std::bad_alloc&) {
        viewerOutOfMemory();
    }
}

}  // namespace

bool useViewerLog(const std::filesystem::path& given, ViewerStart start, int argc, char** argv) {
    const platform::FoundLog found = platform::findLogFile(given);
    const auto problem = logProblem(found);
    if (!problem) {
        platform::useLogFile(found.file);
        return true;
    }
    complain(*problem);
    if (start == ViewerStart::console) return false;
    // Started for its windows (from a file manager, say), the user may see no
    // standard error: the reason in a message box too.
    std::optional<QtCommandLine> qt;
    std::optional<QApplication> application;
    platform::QtServices services;
    platform::Services* previous = nullptr;
    if (QCoreApplication::instance() == nullptr) {
        qt.emplace(argc, argv);
        application.emplace(qt->argc(), qt->argv());
        previous = platform::installServices(&services);
    }
    QString text = *problem;
    text[0] = text[0].toUpper();
    platform::services().messageBox(text.toStdU16String(), u"Attenzione");
    if (application) platform::installServices(previous);
    return false;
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
        const report::CsvOptions options = ui::csvOptions(QLocale::system(), services.numberFormat(), line.separator);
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

bool ViewerApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
        viewerOutOfMemory();
    }
}

QtCommandLine::QtCommandLine(int argc, char** argv) {
    static char fallback[] = "registro-viewer";
    argv_[0] = argc > 0 && argv[0] != nullptr ? argv[0] : fallback;
}

CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionEntry& option : optionTable()) {
        parser.addOption(option.valueName.isEmpty()
                             ? QCommandLineOption(option.names, option.description)
                             : QCommandLineOption(option.names, option.description, option.valueName));
    }

    CommandLine line;
    auto usageError = [&line](const QString& error) {
        line.action = CommandLine::Action::usageError;
        line.error = error;
        return line;
    };
    if (!parser.parse(QStringList{programName} + arguments)) return usageError(parserError(parser, arguments));
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = CommandLine::Action::help;
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = CommandLine::Action::version;
        return line;
    }
    const bool csv = parser.isSet(QStringLiteral("csv"));
    const bool summary = parser.isSet(QStringLiteral("summary"));
    const bool json = parser.isSet(QStringLiteral("json"));
    line.logs = parser.positionalArguments();
    if (line.logs.contains(QString())) return usageError(QStringLiteral("il nome del registro è vuoto"));
    if (line.logs.size() > 1 && !csv && !summary && !json)
        return usageError(QStringLiteral("un solo registro alla volta"));

    if (csv && summary) return usageError(QStringLiteral("--csv e --summary non vanno insieme"));
    if (csv && json) return usageError(QStringLiteral("--csv e --json non vanno insieme"));
    if (json && parser.isSet(QStringLiteral("separator")))
        return usageError(QStringLiteral("--separator non vale con --json"));
    line.json = json;
    line.recursive = parser.isSet(QStringLiteral("recursive"));
    if (line.recursive && !csv && !summary && !json)
        return usageError(QStringLiteral("--recursive vale solo con --csv, --json o --summary"));
    if (line.recursive && line.logs.isEmpty())
        return usageError(QStringLiteral("--recursive vuole le cartelle in cui cercare"));
    for (const QString& name : {QStringLiteral("period"), QStringLiteral("separator")}) {
        if (parser.values(name).size() > 1) return usageError(QStringLiteral("--%1 data più volte").arg(name));
        if (parser.isSet(name) && !csv && !summary && !json)
            return usageError(name == QLatin1String("period")
                                  ? QStringLiteral("--period vale solo con --csv, --json o --summary")
                                  : QStringLiteral("--separator vale solo con --csv o --summary"));
    }
    for (const QString& name : {QStringLiteral("summary"), QStringLiteral("billing-day")}) {
        if (parser.values(name).size() > 1) return usageError(QStringLiteral("--%1 data più volte").arg(name));
    }
    line.recent = parser.isSet(QStringLiteral("recente"));
    if (line.recent && (csv || summary || json))
        return usageError(QStringLiteral("--recente vale solo per il visualizzatore, senza --csv, --json e --summary"));
    if (parser.isSet(QStringLiteral("billing-day")) && !summary)
        return usageError(QStringLiteral("--billing-day vale solo con --summary"));
    if (summary) {
        const QString grouping = parser.value(QStringLiteral("summary"));
        if (grouping == QLatin1String("month")) {
            line.grouping = report::Grouping::month;
        } else if (grouping == QLatin1String("user")) {
            line.grouping = report::Grouping::user;
        } else if (grouping == QLatin1String("log")) {
            line.byLog = true;
        } else {
            return usageError(QStringLiteral("riepilogo non valido: ") + grouping);
        }
    }
    if (parser.isSet(QStringLiteral("billing-day"))) {
        const QString day = parser.value(QStringLiteral("billing-day"));
        const auto d = plainNumber(day, report::firstBillingDay, report::lastBillingDay);
        if (!d) return usageError(QStringLiteral("giorno di inizio non valido: ") + day);
        line.billingDay = *d;
    }
    if (parser.isSet(QStringLiteral("period"))) {
        const auto period = periodNamed(parser.value(QStringLiteral("period")));
        if (!period) return usageError(QStringLiteral("periodo non valido: ") + parser.value(QStringLiteral("period")));
        line.period = *period;
    }
    if (parser.isSet(QStringLiteral("separator"))) {
        const auto separator = report::separatorNamed(parser.value(QStringLiteral("separator")).toStdString());
        if (!separator)
            return usageError(QStringLiteral("separatore non valido: ") + parser.value(QStringLiteral("separator")));
        line.separator = separator;
    }
    if (const auto error = parseShownRows(parser, csv || json, summary, line)) return usageError(*error);
    line.action = summary       ? CommandLine::Action::summary
                  : csv || json ? CommandLine::Action::csv
                                : CommandLine::Action::viewer;
    return line;
}

namespace {

constexpr qsizetype usageWidth = 80;

// `text` broken between words into lines of at most usageWidth columns, each
// after `indent` spaces.
QString wrapped(const QString& text, int indent) {
    const QString margin(indent, QLatin1Char(' '));
    QString out;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && margin.size() + line.size() + 1 + word.size() > usageWidth) {
            out += margin + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty()) out += margin + line + QLatin1Char('\n');
    return out;
}

}  // namespace

QString usageText() {
    QString text = QStringLiteral(
        "Uso: registro-viewer [OPZIONI] [LOG]\n"
        "\n"
        "Mostra i collegamenti del registro; con --csv ne scrive le voci in CSV,\n"
        "con --json in JSON Lines, con --summary il riepilogo per mese, per utente\n"
        "o per registro.\n"
        "\n"
        "Argomenti:\n"
        "  LOG       il file del registro, o una cartella che contiene Registro.dat\n"
        "            (senza: Registro.dat nella cartella corrente); con --csv, --json\n"
        "            e --summary anche più registri, letti uno dopo l'altro\n"
        "\n"
        "Opzioni:\n");
    for (const OptionEntry& option : optionTable()) {
        text += QStringLiteral("  ") + optionNames(option) + QLatin1Char('\n');
        text += wrapped(option.description, 6);
    }
    text += QStringLiteral(
        "\n"
        "Stato di uscita (che cosa ne è del rapporto):\n"
        "  0  fatto: scritto per intero\n"
        "  1  lo standard output non si può scrivere: il rapporto (o l'aiuto, la\n"
        "     versione) non è scritto per intero; oppure il registro non si apre\n"
        "     all'avvio e il programma termina\n"
        "  2  nulla è scritto e nessuna finestra si apre: uso errato, un registro\n"
        "     che non si può leggere, o uno standard output che è il registro stesso\n"
        "  3  registro danneggiato: il rapporto è scritto per intero, nessun file è\n"
        "     cambiato\n"
        "  4  una lettura del registro non è riuscita: il rapporto è incompleto\n"
        "  5  memoria esaurita: il rapporto è incompleto, o il programma con le sue\n"
        "     finestre termina dopo averlo detto\n"
        "Con più registri: lo stato peggiore fra i loro; ognuno che non si può leggere\n"
        "o è danneggiato è nominato sullo standard error. Ogni stato diverso da 0 ha\n"
        "il suo motivo sullo standard error.\n");
    return text;
}

QString versionText() { return programName + QLatin1Char(' ') + QStringLiteral(CALLOG_VERSION) + QLatin1Char('\n'); }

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
