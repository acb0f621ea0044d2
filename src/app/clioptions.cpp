// The command line's options: their parsing, the usage errors and the help.

#include "app/clioptions.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

#include "app/cliconsole.h"
#include "platform/oledate.h"
#include "report/csv.h"

#ifndef CALLOG_VERSION
#error "CALLOG_VERSION names the project's version"
#endif

namespace callog::app {
namespace {

// Every option of the command line, in the order the usage lists them.
struct OptionEntry {
    // Without dashes: a one-letter name is shown with one dash, a longer one with two.
    // parseCommandLine looks options up by these same texts, so a name changed here has to change
    // there too.
    QStringList names;
    QString valueName;  // empty for a switch
    // Plain words parted by spaces; usageText breaks the lines, so no line breaks belong here.
    QString description;
};

// The one source for both the parser's options and the help, so a new row is accepted and listed
// at once. It does nothing by itself, though: parseCommandLine has to read the option and store it
// in CommandLine. The table is built on the first call and kept until the program ends.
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

// Joins the names with their dashes and adds the value's name once, after the last one: "-h,
// --help" for a switch with two names, "--billing-day=D" for an option with a value.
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
        // After a bare "--" the arguments are logs, even when they look like options.
        if (argument == QLatin1String("--")) break;
        for (const QLatin1String dashes : {QLatin1String("--"), QLatin1String("-")}) {
            // The part from "=" on is cut off before comparing, so "--foo=3" is found for the name
            // "foo" and given back as "--foo".
            if (argument.startsWith(dashes) && argument.mid(dashes.size()).section(QLatin1Char('='), 0, 0) == name)
                return dashes + name;
        }
    }
    // Reached when no argument matches the name as a whole; the dashes are then chosen by its
    // length, as in optionNames.
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Turns QCommandLineParser's own (English) complaint into Italian, naming
// options as they were written.
QString parserError(const QCommandLineParser& parser, const QStringList& arguments) {
    // Unknown options come first because the parser gives their names directly, while its other
    // complaints have to be read out of its text. Only the first unknown name is reported, to keep
    // the error to one line.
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
    // These patterns follow Qt's English wording letter for letter. Any text that fits neither
    // still gives an error, the general one at the end, but without the option's name.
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
    // toInt alone would also take a sign; this pattern refuses "+5" and "-5", and an empty text
    // too.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(text).hasMatch()) return std::nullopt;
    // Skips leading zeros but keeps the last character, so "007" is cut to "7" and "000" to "0"
    // rather than to nothing.
    qsizetype first = 0;
    while (first + 1 < text.size() && text.at(first) == QLatin1Char('0')) ++first;
    // Nine digits make at most 999999999, which fits an int, so toInt below cannot overflow. Zeros
    // in front do not count towards the nine.
    if (text.size() - first > 9) return std::nullopt;  // beyond any bound here
    const int n = text.mid(first).toInt();
    if (n < low || n > high) return std::nullopt;
    return n;
}

// Names are matched exactly, in lower case. "month" and "months:1" give the same Period, {3, 0};
// an unknown name or a number out of range gives nothing, which the caller turns into a usage
// error.
std::optional<report::Period> periodNamed(const QString& name) {
    if (name == QLatin1String("all")) return report::Period{1, 0};
    if (name == QLatin1String("month")) return report::Period{3, 0};
    if (name.startsWith(QLatin1String("months:"))) {
        // The number the months box takes, 1 to 32767.
        const auto n = plainNumber(name.mid(7), 1, 32767);
        if (!n) return std::nullopt;
        // The second field holds the number less one: "months:3" is stored as 2, and the largest,
        // "months:32767", as 32766, within what an int16_t holds.
        return report::Period{3, static_cast<std::int16_t>(*n - 1)};
    }
    return std::nullopt;
}

// Takes the name without ",desc", which parseShownRows has already cut off; the match is exact, so
// "Data" is not found.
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
    // The parser's value() gives the last of several values, so a repetition would silently hide
    // the earlier ones. --user is left out here because repeating it is allowed.
    for (const QString& name : {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("sort")})
        if (parser.values(name).size() > 1) return QStringLiteral("--%1 data più volte").arg(name);
    for (const QString& name : {QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("user")})
        if (parser.isSet(name) && !csv && !summary)
            return QStringLiteral("--%1 vale solo con --csv o --summary").arg(name);
    // The caller passes `csv` as true for --json as well, so an order is accepted with JSON Lines
    // too.
    if (parser.isSet(QStringLiteral("sort")) && !csv) return QStringLiteral("--sort vale solo con --csv");

    // Each name is paired with a pointer to its own bound in line.filter, so one loop reads both
    // dates and an option not given leaves its bound empty.
    for (const auto& [name, bound] :
         {std::pair{QStringLiteral("from"), &line.filter.from}, std::pair{QStringLiteral("to"), &line.filter.to}}) {
        if (!parser.isSet(name)) continue;
        const QString value = parser.value(name);
        *bound = report::isoDate(value.toStdString());
        // The name and the value go into a single arg() call: in chained calls, a "%1" typed by
        // the user inside the value would be replaced in its turn.
        if (!*bound) return QStringLiteral("data non valida per --%1 (AAAA-MM-GG): %2").arg(name, value);
    }
    // Compared only when both bounds are given, as numbers made from the dates. Equal dates pass,
    // so --from and --to with the same day ask for that one day.
    if (line.filter.from && line.filter.to &&
        platform::civilToOle(*line.filter.from) > platform::civilToOle(*line.filter.to))
        return QStringLiteral("la data di --from (%1) viene dopo quella di --to (%2)")
            .arg(parser.value(QStringLiteral("from")), parser.value(QStringLiteral("to")));
    // values() gives every occurrence, and each becomes one more entry of the filter. Trimming
    // serves only the test for a blank name; the text is stored with its spaces as typed.
    for (const QString& user : parser.values(QStringLiteral("user"))) {
        if (user.trimmed().isEmpty()) return QStringLiteral("utente vuoto per --user");
        line.filter.users.push_back(user.toStdU16String());
    }
    if (parser.isSet(QStringLiteral("sort"))) {
        const QString value = parser.value(QStringLiteral("sort"));
        // "costo,desc" loses its last five characters and leaves "costo" with descending set. Only
        // one suffix is taken off: "data,desc,desc" leaves "data,desc", which names no column and
        // is refused, as is ",desc" alone.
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

}  // namespace

// Keeps only the pointer to the program's name, not a copy, so argv[0] must live as long as this
// object. The second element of argv_ stays null from its initializer and closes the list, as
// argv's convention asks.
QtCommandLine::QtCommandLine(int argc, char** argv) {
    // Used when the system passes no name at all. It is static because argv_ goes on pointing at
    // it after the constructor ends, and a writable array because Qt takes a char**.
    static char fallback[] = "registro-viewer";
    argv_[0] = argc > 0 && argv[0] != nullptr ? argv[0] : fallback;
}

// Works in stages: the parser's own errors, then help and version, then which options may stand
// together, then the values themselves. The first problem found is the one reported. On an error
// the result may already carry some fields, so callers must look at `action` before using the
// rest.
CommandLine parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // With this mode "-csv" means "--csv"; by default Qt would read it as the three short options
    // c, s and v.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionEntry& option : optionTable()) {
        // A value name makes the option demand a value; without one it is a switch, and the parser
        // refuses "--csv=x".
        parser.addOption(option.valueName.isEmpty()
                             ? QCommandLineOption(option.names, option.description)
                             : QCommandLineOption(option.names, option.description, option.valueName));
    }

    CommandLine line;
    // Marks `line` as an error and returns a copy of it, so that each check below can end the
    // function in one statement.
    auto usageError = [&line](const QString& error) {
        line.action = CommandLine::Action::usageError;
        line.error = error;
        return line;
    };
    // parse() only reports failure, whereas process() would print its own message and end the
    // program. It skips the first element as the program's name, which is why one is put in front
    // of the arguments.
    if (!parser.parse(QStringList{programName} + arguments)) return usageError(parserError(parser, arguments));
    // Help and version win over every check below, so "--help --csv --summary" still shows the
    // help. They do not win over the parser's errors: with an unknown option beside --help the
    // error is reported.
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
    // A null QString equals an empty one, so this finds an argument given as "".
    if (line.logs.contains(QString())) return usageError(QStringLiteral("il nome del registro è vuoto"));
    // The viewer opens a single log; only the reports go through several.
    if (line.logs.size() > 1 && !csv && !summary && !json)
        return usageError(QStringLiteral("un solo registro alla volta"));

    // --json may stand with --summary, where it changes the form of the summary, but not with
    // --csv, since the two name different forms for the same entries.
    if (csv && summary) return usageError(QStringLiteral("--csv e --summary non vanno insieme"));
    if (csv && json) return usageError(QStringLiteral("--csv e --json non vanno insieme"));
    if (json && parser.isSet(QStringLiteral("separator")))
        return usageError(QStringLiteral("--separator non vale con --json"));
    line.json = json;
    line.recursive = parser.isSet(QStringLiteral("recursive"));
    if (line.recursive && !csv && !summary && !json)
        return usageError(QStringLiteral("--recursive vale solo con --csv, --json o --summary"));
    // A report without LOG uses the fixed path, but a recursive search has no folder to start from
    // by default.
    if (line.recursive && line.logs.isEmpty())
        return usageError(QStringLiteral("--recursive vuole le cartelle in cui cercare"));
    for (const QString& name : {QStringLiteral("period"), QStringLiteral("separator")}) {
        // Tested before the value is read, because value() would quietly keep the last of the
        // repeated ones.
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
            // `grouping` keeps its default here, so byLog must be looked at first, as runSummary
            // does.
            line.byLog = true;
        } else {
            return usageError(QStringLiteral("riepilogo non valido: ") + grouping);
        }
    }
    if (parser.isSet(QStringLiteral("billing-day"))) {
        const QString day = parser.value(QStringLiteral("billing-day"));
        // Leading zeros are accepted, so "05" gives 5; text that is not a number and a day outside
        // the two bounds end in the same error.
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
        // Without the option `separator` stays empty, which means not chosen: the reports then
        // take the default that goes with the number format.
        const auto separator = report::separatorNamed(parser.value(QStringLiteral("separator")).toStdString());
        if (!separator)
            return usageError(QStringLiteral("separatore non valido: ") + parser.value(QStringLiteral("separator")));
        line.separator = separator;
    }
    // --json counts as csv here because both write entries, so the filters and the order are
    // allowed with either.
    if (const auto error = parseShownRows(parser, csv || json, summary, line)) return usageError(*error);
    // The summary is tested first, so "--json --summary" is a summary. --json alone becomes the
    // csv action, and line.json then tells the report which form to write.
    line.action = summary       ? CommandLine::Action::summary
                  : csv || json ? CommandLine::Action::csv
                                : CommandLine::Action::viewer;
    return line;
}

namespace {

// Counted in QString units, with the margin included and the line break left out.
constexpr qsizetype usageWidth = 80;

// `text` broken between words into lines of at most usageWidth columns, each
// after `indent` spaces.
QString wrapped(const QString& text, int indent) {
    const QString margin(indent, QLatin1Char(' '));
    QString out;
    QString line;
    // Runs of spaces count as one, because empty parts are dropped.
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the new word. With an indent of 6 and 70 characters in the
        // line, a word of 3 makes exactly 80 and stays, while one of 4 makes 81 and starts a new
        // line. A word too long for any line is left whole on its own, since an empty line is
        // never broken.
        if (!line.isEmpty() && margin.size() + line.size() + 1 + word.size() > usageWidth) {
            out += margin + line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Writes the last line, which the loop leaves pending; a text without words gives an empty
    // result.
    if (!line.isEmpty()) out += margin + line + QLatin1Char('\n');
    return out;
}

}  // namespace

// The opening and the exit statuses are fixed text with their line breaks set by hand; only the
// options between them come from the table and are wrapped. A change to the exit statuses
// therefore has to be made in this text as well.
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
        // The description goes 6 spaces in, under names that start after 2, so the names stand
        // out.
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

// QStringLiteral joins a prefix to its argument, so CALLOG_VERSION must expand to a quoted string
// literal, not to a bare number or a variable.
QString versionText() { return programName + QLatin1Char(' ') + QStringLiteral(CALLOG_VERSION) + QLatin1Char('\n'); }

}  // namespace callog::app
