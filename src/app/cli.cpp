// The command line: its options and help, the reports it writes without a window, the start of the windows
// otherwise.

#include "app/cli.h"
#include "app/winconsole.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include "platform/consoleservices.h"
#include "platform/files.h"
#include "platform/logpath.h"
#include "platform/qtservices.h"
#include "platform/services.h"
#include "platform/streamtext.h"
#include "report/csv.h"
#include "report/entriescsv.h"
#include "report/entriesreport.h"
#include "report/summaryreport.h"
#include "ui/csvoptions.h"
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
        {{QStringLiteral("summary")},
         QStringLiteral("month|user"),
         QStringLiteral("scrive il riepilogo del periodo, per mese (month) o per utente (user), in CSV sullo "
                        "standard output ed esce, senza finestre")},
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

// Turns QCommandLineParser's own (English) complaint into Italian.
QString parserError(const QCommandLineParser& parser) {
    if (!parser.unknownOptionNames().isEmpty()) {
        const QString name = parser.unknownOptionNames().constFirst();
        return QStringLiteral("opzione sconosciuta: ") +
               (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    }
    const QString text = parser.errorText();
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    if (const auto m = missing.match(text); m.hasMatch()) return QStringLiteral("manca il valore di ") + m.captured(1);
    if (const auto m = unexpected.match(text); m.hasMatch())
        return QStringLiteral("l'opzione non vuole un valore: ") + m.captured(1);
    return QStringLiteral("argomenti non validi");
}

std::optional<report::Period> periodNamed(const QString& name) {
    if (name == QLatin1String("all")) return report::Period{1, 0};
    if (name == QLatin1String("month")) return report::Period{3, 0};
    if (name.startsWith(QLatin1String("months:"))) {
        const QString digits = name.mid(7);
        // Plain decimal digits only: the number the months box takes, 1 to 32767.
        static const QRegularExpression plain(QStringLiteral("^[0-9]{1,5}$"));
        if (!plain.match(digits).hasMatch()) return std::nullopt;
        const int n = digits.toInt();
        if (n < 1 || n > 32767) return std::nullopt;
        return report::Period{3, static_cast<std::int16_t>(n - 1)};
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

// Makes the command line's log the log in use; false (after saying why) when it cannot be read.
bool useGivenLog(const std::filesystem::path& given) {
    const platform::FoundLog found = platform::findLogFile(given);
    switch (found.check) {
        case platform::LogCheck::ok: platform::useLogFile(found.file); return true;
        case platform::LogCheck::missing:
            complain(QStringLiteral("il registro non esiste: ") + shownPath(found.file));
            return false;
        case platform::LogCheck::notRegular:
            complain(QStringLiteral("il registro non è un file regolare: ") + shownPath(found.file));
            return false;
        case platform::LogCheck::unreadable:
            complain(QStringLiteral("il registro non si può leggere: ") + shownPath(found.file));
            return false;
    }
    return false;
}

// The default log of a report: the fixed path, which a report never creates.
bool defaultLogReadable() {
    const std::filesystem::path resolved = platform::resolvePath(platform::fixedLogPath);
    const platform::FoundLog found = platform::findLogFile(resolved);
    if (found.check == platform::LogCheck::ok && !std::filesystem::is_directory(resolved)) return true;
    const QString shown = QString::fromStdU16String(std::u16string(platform::fixedLogPath));
    switch (found.check) {
        case platform::LogCheck::missing: complain(QStringLiteral("il registro non esiste: ") + shown); break;
        case platform::LogCheck::unreadable:
            complain(QStringLiteral("il registro non si può leggere: ") + shown);
            break;
        default: complain(QStringLiteral("il registro non è un file regolare: ") + shown); break;
    }
    return false;
}

// Says on standard error which cost makes the log damaged.
void complainDamaged(const report::DamagedCost& d) {
    complain(QStringLiteral("registro danneggiato: la voce %1 ha il costo \"%2\", ")
                 .arg(d.entry)
                 .arg(QString::fromStdU16String(d.text)) +
             (d.overflow ? QStringLiteral("con cui il costo totale supera il massimo di un numero")
                         : QStringLiteral("che non si può convertire in un numero")));
}

// Runs a report on the core application alone (no display, no platform plugin)
// with the console's services: the log checked first, then `report(services,
// sink)`, which writes through `sink` and gives a report::PeriodReport; its
// outcome becomes the exit status.
template <typename Report>
int runReport(const std::optional<std::filesystem::path>& log, int argc, char** argv, Report&& report) {
    QtCommandLine qt(argc, argv);
    QCoreApplication application(qt.argc(), qt.argv());
    platform::ConsoleServices services;
    platform::Services* previous = platform::installServices(&services);

    int result = status::done;
    if (log ? !useGivenLog(*log) : !defaultLogReadable()) {
        result = status::usage;
    } else {
        bool writeOk = true;
        platform::StreamText out(stdout);
        const report::PeriodReport written = report(services, [&](std::string_view bytes) {
            writeOk = out.write(bytes);
            return writeOk;
        });
        if (!out.flush()) writeOk = false;
        if (!written.opened) {
            result = status::usage;
        } else if (!written.written || !writeOk) {
            complain(QStringLiteral("impossibile scrivere il CSV sullo standard output"));
            result = status::writeFailed;
        } else if (written.damaged) {
            complainDamaged(*written.damaged);
            result = status::damaged;
        }
    }
    platform::closeAllFiles();
    platform::installServices(previous);
    return result;
}

int runCsv(const CommandLine& line, const std::optional<std::filesystem::path>& log, int argc, char** argv) {
    return runReport(log, argc, argv, [&line](platform::Services& services, const report::ByteSink& sink) {
        const report::CsvOptions options = ui::csvOptions(QLocale::system(), services.numberFormat(), line.separator);
        return report::writePeriodCsv(line.period, options, sink);
    });
}

int runSummary(const CommandLine& line, const std::optional<std::filesystem::path>& log, int argc, char** argv) {
    return runReport(log, argc, argv, [&line](platform::Services& services, const report::ByteSink& sink) {
        const platform::NumberFormat format = services.numberFormat();
        report::SummaryReport summary = report::periodSummaryCsv(
            line.period, line.grouping, line.billingDay, format,
            line.separator.value_or(report::defaultSeparator(format)), ui::userOrder(QLocale::system()));
        report::PeriodReport written;
        written.opened = summary.opened;
        written.written = summary.opened && sink(summary.csv);
        written.damaged = std::move(summary.damaged);
        return written;
    });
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
    QApplication application(qt.argc(), qt.argv());

    platform::QtServices services;
    platform::installServices(&services);
    // Qt's dialogs and menus in the user's language; the program's own texts are Italian.
    ui::installQtTranslations(QLocale::system());
    if (how == WindowedStart::recentLog && !useRecentLog()) return status::done;

    ui::Program program;
    // The program decides its end itself: when neither of its windows is open.
    QObject::connect(&program, &ui::Program::finished, &application, &QApplication::quit, Qt::QueuedConnection);
    program.start();
    if (how != WindowedStart::startWindow) ui::showViewerOnNamedLog(program);
    return QApplication::exec();
}

}  // namespace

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
    if (!parser.parse(QStringList{programName} + arguments)) return usageError(parserError(parser));
    if (parser.isSet(QStringLiteral("help"))) {
        line.action = CommandLine::Action::help;
        return line;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        line.action = CommandLine::Action::version;
        return line;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) return usageError(QStringLiteral("un solo registro alla volta"));
    if (!positional.isEmpty()) line.log = positional.constFirst();

    const bool csv = parser.isSet(QStringLiteral("csv"));
    const bool summary = parser.isSet(QStringLiteral("summary"));
    if (csv && summary) return usageError(QStringLiteral("--csv e --summary non vanno insieme"));
    for (const QString& name : {QStringLiteral("period"), QStringLiteral("separator")}) {
        if (parser.values(name).size() > 1) return usageError(QStringLiteral("--%1 data più volte").arg(name));
        if (parser.isSet(name) && !csv && !summary)
            return usageError(QStringLiteral("--%1 vale solo con --csv").arg(name));
    }
    for (const QString& name : {QStringLiteral("summary"), QStringLiteral("billing-day")}) {
        if (parser.values(name).size() > 1) return usageError(QStringLiteral("--%1 data più volte").arg(name));
    }
    line.recent = parser.isSet(QStringLiteral("recente"));
    if (line.recent && (csv || summary))
        return usageError(QStringLiteral("--recente vale solo per il visualizzatore, senza --csv e --summary"));
    if (parser.isSet(QStringLiteral("billing-day")) && !summary)
        return usageError(QStringLiteral("--billing-day vale solo con --summary"));
    if (summary) {
        const QString grouping = parser.value(QStringLiteral("summary"));
        if (grouping == QLatin1String("month")) {
            line.grouping = report::Grouping::month;
        } else if (grouping == QLatin1String("user")) {
            line.grouping = report::Grouping::user;
        } else {
            return usageError(QStringLiteral("riepilogo non valido: ") + grouping);
        }
    }
    if (parser.isSet(QStringLiteral("billing-day"))) {
        const QString day = parser.value(QStringLiteral("billing-day"));
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
        const int d = digits.match(day).hasMatch() ? day.toInt() : 0;
        if (d < report::firstBillingDay || d > report::lastBillingDay)
            return usageError(QStringLiteral("giorno di inizio non valido: ") + day);
        line.billingDay = d;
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
    line.action = csv ? CommandLine::Action::csv : summary ? CommandLine::Action::summary : CommandLine::Action::viewer;
    return line;
}

QString usageText() {
    QString text = QStringLiteral(
        "Uso: registro-viewer [OPZIONI] [LOG]\n"
        "\n"
        "Mostra i collegamenti del registro; con --csv ne scrive le voci in CSV,\n"
        "con --summary il riepilogo per mese o per utente.\n"
        "\n"
        "Argomenti:\n"
        "  LOG       il file del registro, o una cartella che contiene Registro.dat\n"
        "            (senza: Registro.dat nella cartella corrente)\n"
        "\n"
        "Opzioni:\n");
    for (const OptionEntry& option : optionTable()) {
        text += QStringLiteral("  ") + optionNames(option) + QLatin1Char('\n');
        text += QStringLiteral("      ") + option.description + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "\n"
        "Stato di uscita:\n"
        "  0  fatto\n"
        "  1  lo standard output non si può scrivere (il CSV, l'aiuto, la versione),\n"
        "     oppure il registro non si apre all'avvio e il programma termina\n"
        "  2  uso errato o registro che non si può leggere\n"
        "  3  registro danneggiato (il CSV è scritto lo stesso, nessun file è cambiato)\n");
    return text;
}

QString versionText() { return programName + QLatin1Char(' ') + QStringLiteral(CALLOG_VERSION) + QLatin1Char('\n'); }

int run(int argc, char** argv) {
    if (argc <= 1) return runViewer(argc, argv);

    prepareStandardStreams();
#ifdef _WIN32
    // The arguments of the Unicode command line; a log's path is its text.
    const QStringList arguments = commandArguments(argc, argv);
    const CommandLine line = parseCommandLine(arguments);
    std::optional<std::filesystem::path> log;
    if (line.log) log = std::filesystem::path(line.log->toStdU16String());
#else
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << argumentText(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    // The log's path is the bytes of the argument that names it, whatever they are.
    std::optional<std::filesystem::path> log;
    for (int i = 1; line.log && !log && i < argc; ++i) {
        if (arguments[i - 1] == *line.log) log = std::filesystem::path(argv[i]);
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
            writeOut(stderr, usageText());
            return status::usage;
        case CommandLine::Action::csv: return runCsv(line, log, argc, argv);
        case CommandLine::Action::summary: return runSummary(line, log, argc, argv);
        case CommandLine::Action::viewer: break;
    }
    if (log && !useGivenLog(*log)) return status::usage;
    return runViewer(argc, argv,
                     log           ? WindowedStart::namedLog
                     : line.recent ? WindowedStart::recentLog
                                   : WindowedStart::startWindow);
}

}  // namespace callog::app
