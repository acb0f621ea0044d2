// The program's command line, run as a separate process with no display and
// no Qt platform named: each option, each error and its exit status, what is
// written where, and that a report changes no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ. The execute of this branch walks it to build
// the environment of the program under test.
extern char** environ;
#endif

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

#include "platform/cp1252.h"
#include "report/csv.h"
#include "support/doubles.h"
#include "support/fixture_log.h"
#include "support/process.h"

namespace callog {
namespace {

namespace fs = std::filesystem;
using fixture::entry;
using fixture::LogBuilder;
using fixture::oleDate;

using testing::Outcome;
using testing::slurp;

// A standard output that takes no byte: /dev/full, or on Windows, which has
// none, a pipe whose reading end is closed.
#ifdef _WIN32
const fs::path unwritableOutput = "<a pipe that no one reads>";
#else
// Opening this device for writing succeeds and each write to it fails with "no space left", so the
// program meets the error while it writes, not when it starts.
const fs::path unwritableOutput = "/dev/full";
#endif

// Variables the program is run without: no display, no Qt platform, and but
// on Windows, where the locale is the user's whatever they say, no locale
// but the one named.
bool leftOut(std::string name) {
#ifdef _WIN32
    // Windows ignores case in the names of variables, so the ASCII letters are raised before the
    // comparison: Display is left out like DISPLAY.
    for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM";
#else
    // Searching backwards from position 0 can match at the very start, which makes rfind a test
    // for the prefix LC_. These variables have to go because execute adds an LC_ALL of its own,
    // and LANGUAGE could still choose the language of messages.
    return name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" || name.rfind("LC_", 0) == 0 ||
           name == "LANG" || name == "LANGUAGE";
#endif
}

#ifdef _WIN32
// The first call measures and the second fills. The length is passed explicitly, so no terminating
// NUL is counted or written. An empty text makes both calls return 0 and gives an empty string.
std::wstring wide(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The way back from wide, with the same two calls: one that measures and one that fills a string
// of that size. It serves the names of variables and the name of the user's locale.
std::string utf8(std::wstring_view text) {
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// One argument of a command line as the C runtime splits it again.
std::wstring quoted(const std::wstring& argument) {
    // An argument without a space, a tab or a quote goes through as it is. The empty one has to be
    // quoted, or it would vanish from the command line, and the usage errors pass an empty LOG on
    // purpose.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
    std::wstring out = L"\"";
    // Backslashes are held back until the next character is known, since they mean something
    // special to the C runtime in front of a quote and nowhere else.
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // In front of a quote the held backslashes are doubled and one more escapes the quote
        // itself; in front of another character they are written as they were. So a\"b becomes
        // "a\\\"b", with three backslashes for one.
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    return out + L'"';
}

// Starts the program with a command line, an environment block and two stream handles. The locale
// has no name here because the run takes the user's whatever is asked; runsIn tells the tests
// which cases that leaves. A run that gives no exit status counts as 127, the value the POSIX
// execute uses for a program that could not be started.
int execute(const fs::path& folder, const std::vector<std::string>& arguments, const std::string&,
            const fs::path& outPath, bool outExists, const fs::path& errPath) {
    std::wstring commandLine = quoted(testing::besideThisTest(REGISTRO_VIEWER_FROM_TEST).wstring());
    for (const auto& a : arguments) commandLine += L' ' + quoted(wide(a));

    std::vector<std::wstring> variables;
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        // The block is a row of NUL-terminated strings closed by an empty one, so the step is the
        // string's length plus its NUL, and a NUL at the start of a string ends the loop.
        for (const wchar_t* v = block; *v != L'\0'; v += std::wcslen(v) + 1) {
            const std::wstring_view var(v);
            // Names of the current folders of drives start with '='.
            if (!leftOut(utf8(var.substr(0, var.find(L'=', 1))))) variables.emplace_back(var);
        }
        ::FreeEnvironmentStringsW(block);
    }
    // Windows always has a display: on the offscreen platform a start for the
    // windows shows none, and no message box that no one could close.
    variables.emplace_back(L"QT_QPA_PLATFORM=offscreen");
    // The new block takes the form of the one just read: each variable with its own NUL, then one
    // more NUL for the end. Without the last one the system would read on past the variables.
    std::wstring environment;
    for (const auto& v : variables) environment += v + L'\0';
    environment += L'\0';

    HANDLE out = INVALID_HANDLE_VALUE;
    if (outExists && outPath == unwritableOutput) {
        // TRUE makes the handles inheritable, which the writing end needs to serve as the child's
        // standard output. The reading end is closed at once, so a write by the program finds a
        // broken pipe.
        SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE reading = INVALID_HANDLE_VALUE;
        if (::CreatePipe(&reading, &out, &inherited, 0)) ::CloseHandle(reading);
    } else {
        out = testing::inheritedStream(outPath, outExists);
    }
    const HANDLE err = testing::inheritedStream(errPath);
    return testing::runProcess(std::move(commandLine), folder, out, err, environment.data(), 20000).value_or(127);
}
#else
// Gives the exit status of one run. The environment and the arguments are built before the fork,
// so the child makes nothing but system calls until it becomes the program. A child that cannot
// open its outputs, enter the folder or start the program ends with 127.
int execute(const fs::path& folder, const std::vector<std::string>& arguments, const std::string& locale,
            const fs::path& outPath, bool outExists, const fs::path& errPath) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string var(*e);
        if (!leftOut(var.substr(0, var.find('=')))) env.push_back(var);
    }
    // LC_ALL outranks the other locale variables, and leftOut has removed those, so the run has
    // exactly the locale the test names, whatever the developer's own environment says.
    env.push_back("LC_ALL=" + locale);
    std::vector<std::string> args{REGISTRO_VIEWER};
    args.insert(args.end(), arguments.begin(), arguments.end());

    // execve wants arrays of pointers closed by a null one. The pointers lead into the strings of
    // args and env, so neither vector may change between here and the call.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        // A file that exists is opened without O_CREAT and O_TRUNC. That matters where standard
        // output is the log itself: truncating it here would empty the log before the program ran,
        // and the test could not tell who had changed it.
        const int out =
            outExists ? ::open(outPath.c_str(), O_WRONLY) : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The two outputs are opened before the change of folder, so a relative path would still
        // be taken from the test's own folder. _exit, unlike exit, leaves alone the buffers and
        // exit handlers the child copied from the test process.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 || ::chdir(folder.c_str()) != 0) _exit(127);
        // A program that waits (on a named pipe, say) is ended and fails the
        // test instead of holding up the suite; the alarm outlives the exec.
        ::alarm(20);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached when execve returns, which it does on failure alone.
        _exit(127);
    }
    int wstatus = 0;
    // A signal that reaches the test process can interrupt the wait, so it is taken up again;
    // other errors end the loop.
    while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal gets 128 plus the signal's number, as shells count it. The
    // alarm's signal is 14, which gives the 142 of a run that lasted too long.
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}
#endif

// Runs the program in `folder` with `arguments`, the environment without any
// display or Qt platform, and the locale `locale`; standard output goes to
// `stdoutTo` when given (the run's `out` stays empty). A run that lasts 20
// seconds is ended (status 142).
Outcome runProgram(const fs::path& folder, const std::vector<std::string>& arguments, const std::string& locale = "C",
                   const std::optional<fs::path>& stdoutTo = std::nullopt) {
    // Tests compare snapshots of the folder or expect it to be empty, so output files placed there
    // would count as changes made by the program.
    const testing::TempFolder outputs;  // keeps the program's output away from `folder`
    const fs::path outPath = stdoutTo ? *stdoutTo : outputs.path() / "out";
    const fs::path errPath = outputs.path() / "err";
    Outcome run;
    run.status = execute(folder, arguments, locale, outPath, stdoutTo.has_value(), errPath);
    // An output named by the caller is not read back. Reading /dev/full would give zero bytes
    // without end, and the log used as an output is compared by the test itself.
    if (!stdoutTo) run.out = slurp(outPath);
    run.err = slurp(errPath);
    return run;
}

#ifdef _WIN32
// The name has the Windows form, such as it-IT. A failure gives an empty string, which equals none
// of the locales the tests ask for, so their cases are left out and not run in an unknown locale.
std::string userLocale() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    return ::GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0 ? std::string() : utf8(name);
}
#endif

// Whether a run in `locale` ("C" for runs whose output no locale changes) is
// one. On Windows every run takes the user's locale, whichever it names.
bool runsIn(const std::string& locale) {
#ifdef _WIN32
    // Tests name C when the locale does not matter to what they check, so these runs count on
    // Windows too. A test that needs the forms of the C locale has to rule out Windows itself, as
    // the one on odd entries does.
    if (locale == "C") return true;
    // Turns the POSIX name into the Windows one: it_IT.UTF-8 loses its encoding and becomes it_IT,
    // then it-IT, which can be compared with the user's locale.
    std::string wanted = locale.substr(0, locale.find('.'));
    std::replace(wanted.begin(), wanted.end(), '_', '-');
    return userLocale() == wanted;
#else
    // The locale is handed to the run through LC_ALL here, so there is nothing to compare; the
    // cast keeps the compiler from reporting an unused parameter.
    static_cast<void>(locale);
    return true;
#endif
}

// The reason shown when a test or some of its cases are skipped. On Windows it also gives the
// locale the runs do have, so the reader sees which setting would let the cases run.
std::string notRunIn(const std::string& locale) {
#ifdef _WIN32
    return "every run takes the user's locale, " + userLocale() + " here, not " + locale;
#else
    return "not run in " + locale;
#endif
}

// Whether `name` can name a file here: on Windows only UTF-8 spells one.
bool nameHere(const std::string& name) {
#ifdef _WIN32
    // With this flag the conversion fails on bytes that are no UTF-8 instead of replacing them.
    // The result is then 0, as it also is for an empty name. Without the flag chiamate\xFF.dat
    // would pass and name another file than the one meant.
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr,
                                 0) > 0;
#else
    static_cast<void>(name);
    return true;
#endif
}

// The file that the argument `name` names.
fs::path fileNamed(const std::string& name) {
#ifdef _WIN32
    // A path made from a narrow string on Windows reads it in the ANSI code page, so the UTF-8 of
    // the argument is widened first. Elsewhere a path holds the bytes as they are.
    return fs::path(wide(name));
#else
    return fs::path(name);
#endif
}

// Every file under `folder` with its bytes.
std::map<fs::path, std::string> snapshot(const fs::path& folder) {
    // Two snapshots are equal when the same paths hold the same bytes, so a file that was added,
    // removed or rewritten shows. Folders, pipes and devices get a fixed text in place of their
    // bytes: their coming or going is still seen, and no pipe is opened, which could wait without
    // end.
    std::map<fs::path, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        files[fs::relative(e.path(), folder)] =
            e.is_regular_file() ? slurp(e.path()) : std::string("<not a regular file>");
    }
    return files;
}

// Counts line feeds, so a last line that lacks one does not count. That suits the reports, whose
// lines all end in one: the log of writeLog gives 4, the header and three entries.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Italian writes decimals with a comma, so the fields are parted by semicolons; the English header
// has commas. Both begin with the UTF-8 byte-order mark, and a test that compares whole output has
// to include it.
const std::string italianHeader =
    std::string(report::utf8ByteOrderMark) + "Data;Ora;Durata;Costo;Testo costo;Utente\r\n";
const std::string englishHeader =
    std::string(report::utf8ByteOrderMark) + "Data,Ora,Durata,Costo,Testo costo,Utente\r\n";

// GoogleTest makes a new object of this class for each test, so each one starts with a temporary
// folder of its own and can write, damage or replace the log without touching another test.
class CommandLine : public ::testing::Test {
protected:
    // Three entries that cover much at once: a cost with a comma and one with a point, a user with
    // a separator and quotes, and a date in 9999 that no recent period holds. Several tests rely
    // on the sums: 125.5 + 60 + 30 is 215.5 seconds, or 0:3:35.5, and 1.5 + 2.25 + 3 is 6.75.
    void writeLog(const fs::path& path) {
        LogBuilder()
            .add(entry(oleDate(2000, 3, 1, 10, 30, 0), 125.5, u"1,5", u"Mario Rossi", Date{0.4375}))
            .add(entry(oleDate(1990, 6, 1, 8, 0, 0), 60, u"2.25", u"Nicolò; \"N\""))
            .add(entry(oleDate(9999, 1, 1), 30, u"3", u"futuro"))
            .write(path);
    }

    // The absolute path of `name` in the folder the program runs in, as UTF-8.
    std::string inWorkingFolder(const std::string& name) const {
        // The program sees its working folder with links resolved, so the expected path is made
        // canonical too; a temporary folder reached through a link would differ otherwise. Just
        // the folder is resolved, since the file named may not exist.
        const std::u8string text = (fs::canonical(folder.path()) / name).u8string();
        return std::string(text.begin(), text.end());
    }

    // The working folder of most runs. Without a LOG argument the program looks for Registro.dat
    // here, which is the file that folder.log() names.
    testing::TempFolder folder;
};

// Lines as the program writes them to a file: on Windows with CR LF, as the CSV.
std::string lines(std::string text) {
#ifdef _WIN32
    // The search goes on two places further because the inserted carriage return has moved the
    // line feed by one. In a\nb the feed is found at 1, stands at 2 after the insertion, and the
    // search resumes at 3; a smaller step would find the same feed again.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.insert(at, 1, '\r');
#endif
    return text;
}

// Help and version end with status 0, leave standard error empty and need no log: the folder is
// empty before and after. With --csv before --help the help still wins, and no report is
// attempted.
TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    const struct {
        std::vector<std::string> args;
        // How the output has to begin. The help is too long to repeat here, so its first words are
        // enough; the version is compared whole further down.
        std::string starts;
    } cases[] = {
        {{"--help"}, lines("Uso: registro-viewer [OPZIONI] [LOG]\n")},
        {{"-h"}, lines("Uso: registro-viewer [OPZIONI] [LOG]\n")},
        {{"--version"}, lines(std::string("registro-viewer ") + CALLOG_VERSION + "\n")},
        {{"-V"}, lines(std::string("registro-viewer ") + CALLOG_VERSION + "\n")},
        {{"--csv", "--help"}, "Uso: registro-viewer"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), c.args);
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.out.substr(0, c.starts.size()), c.starts) << c.args[0];
        EXPECT_EQ(run.err, "") << c.args[0];
    }
    const Outcome version = runProgram(folder.path(), {"-V"});
    EXPECT_EQ(version.out, lines(std::string("registro-viewer ") + CALLOG_VERSION + "\n"));
    const Outcome help = runProgram(folder.path(), {"--help"});
    // The help has to name the options and give a line to each status from 0 to 5. The status
    // entries start with a line feed and two spaces, so a digit elsewhere in the text does not
    // satisfy them.
    for (const char* word :
         {"--csv", "--json", "--recursive", "--recente", "--summary=month|user|log", "--period=all|month|months:N",
          "--separator=semicolon|comma|tab", "-h, --help", "-V, --version", "\nStato di uscita", "\n  0  ", "\n  1  ",
          "\n  2  ", "\n  3  ", "\n  4  ", "\n  5  "}) {
        EXPECT_NE(help.out.find(lines(word)), std::string::npos) << word;
    }
    // Lines of at most 80 characters (not bytes: the help is UTF-8).
    std::istringstream helpLines(help.out);
    for (std::string line; std::getline(helpLines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Counting the
        // others counts characters: è is C3 A8, and of the two bytes C3 alone is counted.
        const auto characters = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
        EXPECT_LE(characters, 80) << line;
    }
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// Standard output that cannot be written (a full disk, a pipe no one reads):
// status 1 and one line on standard error, for each thing the program writes there.
TEST_F(CommandLine, AStandardOutputThatCannotBeWrittenGivesStatusOne) {
#ifndef _WIN32
    if (!fs::exists(unwritableOutput)) GTEST_SKIP() << "no /dev/full here";
#endif
    // The log is good, so that the CSV case fails for its output and not for a log that is
    // missing.
    writeLog(folder.log());
    // Help and version share one message, while the CSV names itself in its own. A run that ended
    // with 0 here would let a script take a lost report for a written one.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--help"}, "registro-viewer: impossibile scrivere sullo standard output\n"},
        {{"-V"}, "registro-viewer: impossibile scrivere sullo standard output\n"},
        {{"--csv"}, "registro-viewer: impossibile scrivere il CSV sullo standard output\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), c.args, "C", unwritableOutput);
        EXPECT_EQ(run.status, 1) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }
}

// A usage error is its one reason and the pointer to the help, nothing more.
TEST_F(CommandLine, UsageErrorsExitWithStatusTwoAndTheOneReason) {
    // A good log stands ready, so that a refusal can come from the arguments alone. The snapshot
    // after the runs shows that none of them touched it.
    writeLog(folder.log());
    const auto before = snapshot(folder.path());
    // The hint about "--" belongs to a word that looks like the name of a file, such as
    // -weird.dat. The cases -x, --x and --bogus expect the plain message without it.
    const std::string dashedLog = " (un LOG il cui nome comincia con \"-\" va scritto dopo \"--\")";
    // The months go up to 32767, the largest value of a signed 16-bit number: 32768 is refused,
    // and so is 0032768, since zeros in front do not change the value. Zero, signs, fractions and
    // a missing number are refused too. Where an option is fine in itself but not with the others,
    // the message names the option that has to go.
    const struct {
        std::vector<std::string> args;
        std::string first;  // the first line on standard error
    } cases[] = {
        {{"--bogus"}, "registro-viewer: opzione sconosciuta: --bogus"},
        {{"-x", "--csv"}, "registro-viewer: opzione sconosciuta: -x"},
        // Named as written: two dashes, or one before a longer name.
        {{"--x", "--csv"}, "registro-viewer: opzione sconosciuta: --x"},
        {{"--csv", "-weird.dat"}, "registro-viewer: opzione sconosciuta: -weird.dat" + dashedLog},
        {{"--csv", "--period=months:0"}, "registro-viewer: periodo non valido: months:0"},
        {{"--csv", "--period=months:-1"}, "registro-viewer: periodo non valido: months:-1"},
        {{"--csv", "--period=months:32768"}, "registro-viewer: periodo non valido: months:32768"},
        {{"--csv", "--period=months:0032768"}, "registro-viewer: periodo non valido: months:0032768"},
        {{"--csv", "--period=months:99999999999"}, "registro-viewer: periodo non valido: months:99999999999"},
        {{"--csv", "--period=months:2.5"}, "registro-viewer: periodo non valido: months:2.5"},
        {{"--csv", "--period=months:+3"}, "registro-viewer: periodo non valido: months:+3"},
        {{"--csv", "--period=months:"}, "registro-viewer: periodo non valido: months:"},
        {{"--csv", "--period=week"}, "registro-viewer: periodo non valido: week"},
        {{"--csv", "--separator=pipe"}, "registro-viewer: separatore non valido: pipe"},
        {{"--csv", "--period"}, "registro-viewer: manca il valore di --period"},
        {{"--csv=yes"}, "registro-viewer: l'opzione non vuole un valore: --csv"},
        {{"--period=all"}, "registro-viewer: --period vale solo con --csv, --json o --summary"},
        {{"--separator=tab", "Registro.dat"}, "registro-viewer: --separator vale solo con --csv o --summary"},
        {{"--csv", "--period=all", "--period=month"}, "registro-viewer: --period data più volte"},
        {{"a.dat", "b.dat"}, "registro-viewer: un solo registro alla volta"},
        {{"--csv", "--recente"},
         "registro-viewer: --recente vale solo per il visualizzatore, senza --csv, --json e --summary"},
        {{"--recente", "--summary=user"},
         "registro-viewer: --recente vale solo per il visualizzatore, senza --csv, --json e --summary"},
        {{"--recente", "--json"},
         "registro-viewer: --recente vale solo per il visualizzatore, senza --csv, --json e --summary"},
        {{"--csv", "--json", "a.dat"}, "registro-viewer: --csv e --json non vanno insieme"},
        {{"--json", "--separator=tab"}, "registro-viewer: --separator non vale con --json"},
        {{"--recursive", "."}, "registro-viewer: --recursive vale solo con --csv, --json o --summary"},
        {{"--csv", "--recursive"}, "registro-viewer: --recursive vuole le cartelle in cui cercare"},
        {{"--summary=logs", "."}, "registro-viewer: riepilogo non valido: logs"},
        {{"--csv", ""}, "registro-viewer: il nome del registro è vuoto"},
        {{""}, "registro-viewer: il nome del registro è vuoto"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.first;
        EXPECT_EQ(run.out, "") << c.first;
        // The whole text is compared, not a part of it, so a second reason or a missing pointer to
        // the help fails the case.
        EXPECT_EQ(run.err, c.first + "\nUsare --help per l'aiuto.\n");
    }
    EXPECT_EQ(snapshot(folder.path()), before);
}

// Numbers take leading zeros alike, whatever their option.
TEST_F(CommandLine, LeadingZerosAreOneRuleForEveryNumber) {
    writeLog(folder.log());
    // The longest number has sixteen digits and is still 32767, so a limit on the count of digits
    // would fail here. For the periods the status alone is checked, because which entries they
    // hold depends on the day of the run.
    const std::vector<std::string> cases[] = {
        {"--csv", "--period=months:3"},
        {"--csv", "--period=months:00003"},
        {"--csv", "--period=months:000003"},
        {"--csv", "--period=months:0000000000032767"},
        {"--summary=month", "--billing-day=15"},
        {"--summary=month", "--billing-day=015"},
        {"--summary=month", "--billing-day=0000015"},
    };
    for (const auto& args : cases) {
        const Outcome run = runProgram(folder.path(), args);
        EXPECT_EQ(run.status, 0) << args.back() << ": " << run.err;
        EXPECT_EQ(run.err, "") << args.back();
    }
    // That 015 is accepted is not enough: read as octal it would be day 13. Equal output shows
    // that it means 15.
    EXPECT_EQ(runProgram(folder.path(), {"--summary=month", "--billing-day=15"}).out,
              runProgram(folder.path(), {"--summary=month", "--billing-day=015"}).out);
}

// Covers a missing file, a folder without a log, a device and a named pipe, for the CSV and mostly
// also for the viewer, which must give the same line. A folder is reported by the path of the
// Registro.dat looked for in it.
TEST_F(CommandLine, ALogThatCannotBeReadIsOneLineAndStatusTwoWithNoFileCreated) {
    fs::create_directory(folder.path() / "vuota");
    fs::create_directory(folder.path() / "x.dat");
#ifdef _WIN32
    const std::string inVuota = "vuota\\Registro.dat";
    const std::string device = "NUL";
    // Named pipes have their own namespace here; one instance for each case that names it.
    const std::string pipe = "\\\\.\\pipe\\callog-cli-" + std::to_string(::GetCurrentProcessId());
    HANDLE instances[2];
    for (HANDLE& h : instances) {
        // The pipe admits two instances, one for each of the two cases that name it. It has to
        // exist while the program runs, or the answer would be that the log does not exist.
        h = ::CreateNamedPipeW(wide(pipe).c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 2, 0, 0, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
    }
#else
    const std::string inVuota = "vuota/Registro.dat";
    const std::string device = "/dev/null";
    const std::string pipe = "pipe.dat";
    // Opening a pipe for reading waits until someone opens it for writing, and nobody does here. A
    // program that tried would be ended by the alarm with status 142 instead of the expected 2.
    ASSERT_EQ(::mkfifo((folder.path() / pipe).c_str(), 0600), 0);
#endif
    // Taken once the folders and the pipe are there, so that the comparison at the end shows what
    // the runs did and nothing of the preparation.
    const auto before = snapshot(folder.path());
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--csv", "manca.dat"}, "registro-viewer: il registro non esiste: manca.dat\n"},
        {{"manca.dat"}, "registro-viewer: il registro non esiste: manca.dat\n"},
        {{"--csv", "vuota"}, "registro-viewer: il registro non esiste: " + inVuota + "\n"},
        {{"vuota"}, "registro-viewer: il registro non esiste: " + inVuota + "\n"},
        {{"--csv", device}, "registro-viewer: il registro non è un file regolare: " + device + "\n"},
        {{device}, "registro-viewer: il registro non è un file regolare: " + device + "\n"},
        // A named pipe is never read: nothing waits on it.
        {{"--csv", pipe}, "registro-viewer: il registro non è un file regolare: " + pipe + "\n"},
        {{pipe}, "registro-viewer: il registro non è un file regolare: " + pipe + "\n"},
        // Without LOG a report reads the fixed path, and never creates it; the
        // file is named as the user knows it, in the working folder.
        {{"--csv"}, "registro-viewer: il registro non esiste: " + inWorkingFolder("Registro.dat") + "\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_EQ(run.out, "") << c.line;
        // The name appears as it was typed, relative or not. The last case has no argument, and
        // there the full path of the working folder is expected.
        EXPECT_EQ(run.err, c.line);
    }
    EXPECT_EQ(snapshot(folder.path()), before);
#ifdef _WIN32
    // The pipe lasts as long as a handle to it is open, so both are closed after the last run and
    // not before.
    for (HANDLE h : instances) ::CloseHandle(h);
#endif
}

TEST_F(CommandLine, AFolderThatCannotBeReadIsSaidSoNotMissing) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows gives a folder no permission of being searched";
#else
    // Without the right to search the folder the program cannot tell whether the log is in it. The
    // message has to say that permission is denied, since "does not exist" would send the user
    // looking for a file that is there.
    fs::create_directory(folder.path() / "chiusa");
    writeLog(folder.path() / "chiusa" / "Registro.dat");
    fs::permissions(folder.path() / "chiusa", fs::perms::none);
    // Permissions do not stop an administrator such as root, who often runs tests in containers.
    // Asking access for the right just taken away shows whether this user is bound by it; if not,
    // the cases are passed over and the test is skipped at the end.
    const bool enforced = ::access((folder.path() / "chiusa").c_str(), X_OK) != 0;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--csv", "chiusa"}, {"--csv", "chiusa/Registro.dat"}, {"chiusa"}}) {
        if (!enforced) break;
        const Outcome run = runProgram(folder.path(), args);
        EXPECT_EQ(run.status, 2) << args.back();
        EXPECT_EQ(run.out, "") << args.back();
        EXPECT_EQ(run.err, "registro-viewer: il registro non si può leggere: chiusa/Registro.dat (permesso negato)\n");
    }
    // The rights come back before the skip below, which leaves the function, since a closed folder
    // could not be emptied and removed when the test ends.
    fs::permissions(folder.path() / "chiusa", fs::perms::owner_all);
    if (!enforced) GTEST_SKIP() << "file permissions do not bind this user";
#endif
}

TEST_F(CommandLine, CsvOfEachPeriodWithoutAnyDisplay) {
    if (!runsIn("it_IT.UTF-8")) GTEST_SKIP() << notRunIn("it_IT.UTF-8");
    writeLog(folder.log());
    // The time comes from a fraction of a day: 0.4375 times 24 is 10.5 hours, shown as 10:30:00.
    // The cost stands twice, as a number in the locale's form and as the text of the log, which is
    // alike here but not in the next line.
    const std::string mario = "2000-03-01 10:30:00;10:30:00;125,5;1,5;1,5;Mario Rossi\r\n";
    // The cost was written 2.25 and appears as 2,25 in the number column and unchanged in the text
    // column. The user's name holds a semicolon and quotes, so the field is quoted and its quotes
    // are doubled.
    const std::string nicolo = "1990-06-01 08:00:00;;60;2,25;2.25;\"Nicol\xC3\xB2; \"\"N\"\"\"\r\n";
    const std::string futuro = "9999-01-01 00:00:00;;30;3;3;futuro\r\n";
    // An empty out marks a period that depends on today's date. The loop then checks the status
    // and standard error alone, and the output is examined by dates below.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--csv"}, italianHeader + mario + nicolo + futuro},
        {{"--csv", "--period=all"}, italianHeader + mario + nicolo + futuro},
        // An entry of a later year than today never belongs to a recent period;
        // one of 1990 belongs once the period reaches back far enough.
        {{"--csv", "--period=months:32767"}, std::string()},
        {{"--csv", "--period=month"}, std::string()},
        {{"--csv", "Registro.dat", "--separator=semicolon"}, italianHeader + mario + nicolo + futuro},
        {{"--csv", "."}, italianHeader + mario + nicolo + futuro},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), c.args, "it_IT.UTF-8");
        EXPECT_EQ(run.status, 0) << c.args.back();
        EXPECT_EQ(run.err, "") << c.args.back();
        // Every real output has at least the header, so an empty text is free to mean that there
        // is nothing to compare.
        if (!c.out.empty()) {
            EXPECT_EQ(run.out, c.out) << c.args.back();
        }
    }
    // The recent periods, without knowing today: the 1990 entry is in the
    // widest one and never in "Ultimo mese"; the 9999 one in neither. The
    // entries are found by their dates: the lines' form is checked above.
    const std::string nicoloStarts = "\r\n1990-06-01 08:00:00";
    const std::string futuroStarts = "\r\n9999-01-01 00:00:00";
    // 32767 months are more than 2700 years, so an entry of 1990 lies within the period on any day
    // the test may run, while one of 9999 lies in the future.
    const Outcome widest = runProgram(folder.path(), {"--csv", "--period=months:32767"}, "it_IT.UTF-8");
    EXPECT_EQ(widest.status, 0) << widest.err;
    EXPECT_NE(widest.out.find(nicoloStarts), std::string::npos) << widest.out << widest.err;
    EXPECT_EQ(widest.out.find(futuroStarts), std::string::npos) << widest.out;
    const Outcome month = runProgram(folder.path(), {"--csv", "--period=month"}, "it_IT.UTF-8");
    EXPECT_EQ(month.status, 0) << month.err;
    EXPECT_EQ(month.out.find(nicoloStarts), std::string::npos) << month.out;
    EXPECT_EQ(month.out.find(futuroStarts), std::string::npos) << month.out;
    // A period without an entry still gives the header, so that whoever reads the file finds the
    // columns.
    EXPECT_EQ(month.out.substr(0, italianHeader.size()), italianHeader) << month.out;
}

// A log of odd entries (costs of every shape, paddings of spaces and NULs,
// `ora` of every kind, Windows-1252 texts) written by each report and in
// each decimal form as the reports have always written it. Its last cost
// cannot be read: the log is damaged.
LogBuilder oddEntries() {
    using namespace std::string_view_literals;
    // The dates of the entries are counted from here in days: adding 1.5 gives 4 February at
    // 16:05:06, and adding 400 gives 10 March 2002, so that the summary by month has two rows.
    const double day = oleDate(2001, 2, 3, 4, 5, 6);
    // The fields are in the order date, duration, cost, user, time. The cost and user with NULs in
    // them need the sv suffix: made from a bare pointer, the view would end at the first NUL and
    // the padding would be lost. Of the 14 entries 13 appear in the reports, as the one whose time
    // is too long is passed over.
    const struct {
        double data, durata;
        std::u16string_view costo, utente;
        Value ora;
    } entries[] = {
        {day, 60, u"7,00", u"Mario Rossi", Date{day}},
        {day + 1.5, 125.5, u"1.09", u"  Nicol\u00F2 \u2122", Empty{}},
        {day + 2, 0, u"   3,5", u"Mario Rossi", std::u16string(u"ore;10 \"\u00E8\"")},
        {day + 2, 0, u"4", u"Mario Rossi", std::u16string(u"troppo lungo!")},  // no room: not read
        {day + 3, 3600, u"0000000000000001", u"\u0152uvre", 12.25},
        {day + 4, 1e20, u"12345678,12345678", u"a;b", std::int16_t{-7}},
        {day + 5, -1, u"0,00001", u"Mario Rossi", Currency{123456}},
        {day + 6, 0.001, u"1.234,56", u"\u20AC uro", true},
        {day + 7, 7, u"2,5\0\0\0"sv, u"nul\0\0"sv, Null{}},
        {day + 8, 8, u"", u"", 1.5f},
        {day + 9, 9, u"0,0001", u"\"q\"", std::int32_t{70000}},
        {day + 10, 10, u"123456789012345", u"x", Date{2.75}},
        {day + 400, 11, u"9,99", u"Mario Rossi", Date{day + 400}},
        {day + 401, 12, u"abc", u"Mario Rossi", Empty{}},
    };
    LogBuilder log;
    for (const auto& e : entries) log.add(entry(e.data, e.durata, e.costo, e.utente, e.ora));
    return log;
}

#ifdef _WIN32
// `text` with every day and month of a d/M/yyyy date written in two digits.
std::string withPaddedDates(const std::string& text) {
    // The first group takes the start of the text or one character that is neither a digit nor a
    // slash, so the match cannot begin in the middle of a longer number. Dates written with dashes
    // have no slash and stay as they are.
    static const std::regex date(R"((^|[^0-9/])([0-9]{1,2})/([0-9]{1,2})/([0-9]{4}))");
    std::string out;
    auto from = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), date), end; it != end; ++it) {
        const std::smatch& m = *it;
        // Copies what lies between the last match and this one. The character in front of the date
        // belongs to the match, so it is written back as the first group: ;3/2/2001 becomes
        // ;03/02/2001.
        out.append(from, m[0].first);
        auto two = [](const std::string& n) { return n.size() == 1 ? "0" + n : n; };
        out += m[1].str() + two(m[2].str()) + "/" + two(m[3].str()) + "/" + m[4].str();
        from = m[0].second;
    }
    // The rest after the last date, or the whole text when it holds none.
    out.append(from, text.cend());
    return out;
}
#endif

TEST_F(CommandLine, ReportsOfOddEntriesAsEver) {
    oddEntries().write(folder.log());
    // The log is damaged on purpose, so this is where a program that repaired or rewrote it would
    // show.
    const std::map<fs::path, std::string> before = snapshot(folder.path());
    // The expected bytes are written out in full, so a change in any form shows up. A sum to
    // follow is Mario Rossi's: 60 + 0 - 1 + 11 + 12 is 82 seconds, or 0:1:22, and 7 + 3.5 +
    // 0.00001 + 9.99 is 20.49001. The mean divides by the four costs that could be read, not by
    // his five entries, and gives 5.1225. The order of the users changes with the locale.
    const struct {
        std::string locale;
        std::string option;
        std::string out;
    } cases[] = {
        {"C", "--csv",
         "\xEF\xBB\xBF"
         "Data,Ora,Durata,Costo,Testo costo,Utente\r\n"
         "2001-02-03 04:05:06,3 Feb 2001 04:05:06,60,7,\"7,00\",Mario Rossi\r\n"
         "2001-02-04 16:05:06,,125.5,1.09,1.09,  Nicol\xC3\xB2 \xE2\x84\xA2\r\n"
         "2001-02-05 04:05:06,\"ore;10 \"\"\xC3\xA8\"\"\",0,3.5,\"   3,5\",Mario Rossi\r\n"
         "2001-02-06 04:05:06,12.25,3600,1,0000000000000001,\xC5\x92uvre\r\n"
         "2001-02-07 04:05:06,-7,1E+20,12345678.1234568,\"12345678,12345678\",a;b\r\n"
         "2001-02-08 04:05:06,12.3456,-1,1E-05,\"0,00001\",Mario Rossi\r\n"
         "2001-02-09 04:05:06,Vero,0.001,1.023456,\"1.234,56\",\xE2\x82\xAC uro\r\n"
         "2001-02-10 04:05:06,,7,,\"2,5\",nul\r\n"
         "2001-02-11 04:05:06,1.5,8,,,\r\n"
         "2001-02-12 04:05:06,70000,9,0.0001,\"0,0001\",\"\"\"q\"\"\"\r\n"
         "2001-02-13 04:05:06,1 Jan 1900 18:00:00,10,123456789012345,123456789012345,x\r\n"
         "2002-03-10 04:05:06,10 Mar 2002 04:05:06,11,9.99,\"9,99\",Mario Rossi\r\n"
         "2002-03-11 04:05:06,,12,,abc,Mario Rossi\r\n"},
        {"C", "--json",
         "{\"data\":\"2001-02-03T04:05:06\",\"ora\":\"3 Feb 2001 "
         "04:05:06\",\"durata\":60,\"costo\":7,\"testo_costo\":\"7,00\",\"utente\":\"Mario Rossi\"}\n"
         "{\"data\":\"2001-02-04T16:05:06\",\"ora\":\"\",\"durata\":125.5,\"costo\":1.09,\"testo_costo\":\"1.09\","
         "\"utente\":\"  Nicol\xC3\xB2 \xE2\x84\xA2\"}\n"
         "{\"data\":\"2001-02-05T04:05:06\",\"ora\":\"ore;10 "
         "\\\"\xC3\xA8\\\"\",\"durata\":0,\"costo\":3.5,\"testo_costo\":\"   3,5\",\"utente\":\"Mario Rossi\"}\n"
         "{\"data\":\"2001-02-06T04:05:06\",\"ora\":\"12.25\",\"durata\":3600,\"costo\":1,\"testo_costo\":"
         "\"0000000000000001\",\"utente\":\"\xC5\x92uvre\"}\n"
         "{\"data\":\"2001-02-07T04:05:06\",\"ora\":\"-7\",\"durata\":1E+20,\"costo\":12345678.1234568,\"testo_costo\":"
         "\"12345678,12345678\",\"utente\":\"a;b\"}\n"
         "{\"data\":\"2001-02-08T04:05:06\",\"ora\":\"12.3456\",\"durata\":-1,\"costo\":1E-05,\"testo_costo\":\"0,"
         "00001\",\"utente\":\"Mario Rossi\"}\n"
         "{\"data\":\"2001-02-09T04:05:06\",\"ora\":\"Vero\",\"durata\":0.001,\"costo\":1.023456,\"testo_costo\":\"1."
         "234,56\",\"utente\":\"\xE2\x82\xAC uro\"}\n"
         "{\"data\":\"2001-02-10T04:05:06\",\"ora\":\"\",\"durata\":7,\"costo\":null,\"testo_costo\":\"2,5\","
         "\"utente\":\"nul\"}\n"
         "{\"data\":\"2001-02-11T04:05:06\",\"ora\":\"1.5\",\"durata\":8,\"costo\":null,\"testo_costo\":\"\","
         "\"utente\":\"\"}\n"
         "{\"data\":\"2001-02-12T04:05:06\",\"ora\":\"70000\",\"durata\":9,\"costo\":0.0001,\"testo_costo\":\"0,0001\","
         "\"utente\":\"\\\"q\\\"\"}\n"
         "{\"data\":\"2001-02-13T04:05:06\",\"ora\":\"1 Jan 1900 "
         "18:00:00\",\"durata\":10,\"costo\":123456789012345,\"testo_costo\":\"123456789012345\",\"utente\":\"x\"}\n"
         "{\"data\":\"2002-03-10T04:05:06\",\"ora\":\"10 Mar 2002 "
         "04:05:06\",\"durata\":11,\"costo\":9.99,\"testo_costo\":\"9,99\",\"utente\":\"Mario Rossi\"}\n"
         "{\"data\":\"2002-03-11T04:05:06\",\"ora\":\"\",\"durata\":12,\"costo\":null,\"testo_costo\":\"abc\","
         "\"utente\":\"Mario Rossi\"}\n"},
        {"C", "--summary=user",
         "\xEF\xBB\xBFUtente,Collegamenti,Durata,Costo totale,Costo medio,Costi non letti\r\n"
         ",1,0:0:8,0,,1\r\n"
         "\"\"\"q\"\"\",1,0:0:9,0.0001,0.0001,0\r\n"
         "Mario Rossi,5,0:1:22,20.49001,5.1225,1\r\n"
         "Nicol\xC3\xB2 \xE2\x84\xA2,1,0:2:5.5,1.09,1.09,0\r\n"
         "a;b,1,0:0:0,12345678.1234568,12345678.1235,0\r\n"
         "nul,1,0:0:7,0,,1\r\n"
         "x,1,0:0:10,123456789012345,123456789012345,0\r\n"
         "\xC5\x92uvre,1,1:0:0,1,1,0\r\n"
         "\xE2\x82\xAC uro,1,0:0:0.001,1.023456,1.0235,0\r\n"
         "Totale,13,1:4:1.501,123456801358047,12345680135804.7,3\r\n"},
        {"C", "--summary=month",
         "\xEF\xBB\xBFMese,Collegamenti,Durata,Costo totale,Costo medio,Costi non letti\r\n"
         "2001-02,11,1:3:38.501,123456801358037,13717422373115.2,2\r\n"
         "2002-03,2,0:0:23,9.99,9.99,1\r\n"
         "Totale,13,1:4:1.501,123456801358047,12345680135804.7,3\r\n"},
        {"it_IT.UTF-8", "--csv",
         "\xEF\xBB\xBF"
         "Data;Ora;Durata;Costo;Testo costo;Utente\r\n"
         "2001-02-03 04:05:06;03/02/2001 04:05:06;60;7;7,00;Mario Rossi\r\n"
         "2001-02-04 16:05:06;;125,5;1,09;1.09;  Nicol\xC3\xB2 \xE2\x84\xA2\r\n"
         "2001-02-05 04:05:06;\"ore;10 \"\"\xC3\xA8\"\"\";0;3,5;   3,5;Mario Rossi\r\n"
         "2001-02-06 04:05:06;12,25;3600;1;0000000000000001;\xC5\x92uvre\r\n"
         "2001-02-07 04:05:06;-7;1E+20;12345678,1234568;12345678,12345678;\"a;b\"\r\n"
         "2001-02-08 04:05:06;12,3456;-1;1E-05;0,00001;Mario Rossi\r\n"
         "2001-02-09 04:05:06;Vero;0,001;1,00023456;1.234,56;\xE2\x82\xAC uro\r\n"
         "2001-02-10 04:05:06;;7;;2,5;nul\r\n"
         "2001-02-11 04:05:06;1,5;8;;;\r\n"
         "2001-02-12 04:05:06;70000;9;0,0001;0,0001;\"\"\"q\"\"\"\r\n"
         "2001-02-13 04:05:06;01/01/1900 18:00:00;10;123456789012345;123456789012345;x\r\n"
         "2002-03-10 04:05:06;10/03/2002 04:05:06;11;9,99;9,99;Mario Rossi\r\n"
         "2002-03-11 04:05:06;;12;;abc;Mario Rossi\r\n"},
        {"it_IT.UTF-8", "--json",
         "{\"data\":\"2001-02-03T04:05:06\",\"ora\":\"03/02/2001 "
         "04:05:06\",\"durata\":60,\"costo\":7,\"testo_costo\":\"7,00\",\"utente\":\"Mario Rossi\"}\n"
         "{\"data\":\"2001-02-04T16:05:06\",\"ora\":\"\",\"durata\":125.5,\"costo\":1.09,\"testo_costo\":\"1.09\","
         "\"utente\":\"  Nicol\xC3\xB2 \xE2\x84\xA2\"}\n"
         "{\"data\":\"2001-02-05T04:05:06\",\"ora\":\"ore;10 "
         "\\\"\xC3\xA8\\\"\",\"durata\":0,\"costo\":3.5,\"testo_costo\":\"   3,5\",\"utente\":\"Mario Rossi\"}\n"
         "{\"data\":\"2001-02-06T04:05:06\",\"ora\":\"12,25\",\"durata\":3600,\"costo\":1,\"testo_costo\":"
         "\"0000000000000001\",\"utente\":\"\xC5\x92uvre\"}\n"
         "{\"data\":\"2001-02-07T04:05:06\",\"ora\":\"-7\",\"durata\":1E+20,\"costo\":12345678.1234568,\"testo_costo\":"
         "\"12345678,12345678\",\"utente\":\"a;b\"}\n"
         "{\"data\":\"2001-02-08T04:05:06\",\"ora\":\"12,3456\",\"durata\":-1,\"costo\":1E-05,\"testo_costo\":\"0,"
         "00001\",\"utente\":\"Mario Rossi\"}\n"
         "{\"data\":\"2001-02-09T04:05:06\",\"ora\":\"Vero\",\"durata\":0.001,\"costo\":1.00023456,\"testo_costo\":\"1."
         "234,56\",\"utente\":\"\xE2\x82\xAC uro\"}\n"
         "{\"data\":\"2001-02-10T04:05:06\",\"ora\":\"\",\"durata\":7,\"costo\":null,\"testo_costo\":\"2,5\","
         "\"utente\":\"nul\"}\n"
         "{\"data\":\"2001-02-11T04:05:06\",\"ora\":\"1,5\",\"durata\":8,\"costo\":null,\"testo_costo\":\"\","
         "\"utente\":\"\"}\n"
         "{\"data\":\"2001-02-12T04:05:06\",\"ora\":\"70000\",\"durata\":9,\"costo\":0.0001,\"testo_costo\":\"0,0001\","
         "\"utente\":\"\\\"q\\\"\"}\n"
         "{\"data\":\"2001-02-13T04:05:06\",\"ora\":\"01/01/1900 "
         "18:00:00\",\"durata\":10,\"costo\":123456789012345,\"testo_costo\":\"123456789012345\",\"utente\":\"x\"}\n"
         "{\"data\":\"2002-03-10T04:05:06\",\"ora\":\"10/03/2002 "
         "04:05:06\",\"durata\":11,\"costo\":9.99,\"testo_costo\":\"9,99\",\"utente\":\"Mario Rossi\"}\n"
         "{\"data\":\"2002-03-11T04:05:06\",\"ora\":\"\",\"durata\":12,\"costo\":null,\"testo_costo\":\"abc\","
         "\"utente\":\"Mario Rossi\"}\n"},
        {"it_IT.UTF-8", "--summary=user",
         "\xEF\xBB\xBFUtente;Collegamenti;Durata;Costo totale;Costo medio;Costi non letti\r\n"
         ";1;0:0:8;0;;1\r\n"
         "\"\"\"q\"\"\";1;0:0:9;0,0001;0,0001;0\r\n"
         "\xE2\x82\xAC uro;1;0:0:0,001;1,00023456;1,0002;0\r\n"
         "\"a;b\";1;0:0:0;12345678,1234568;12345678,1235;0\r\n"
         "Mario Rossi;5;0:1:22;20,49001;5,1225;1\r\n"
         "Nicol\xC3\xB2 \xE2\x84\xA2;1;0:2:5,5;1,09;1,09;0\r\n"
         "nul;1;0:0:7;0;;1\r\n"
         "\xC5\x92uvre;1;1:0:0;1;1;0\r\n"
         "x;1;0:0:10;123456789012345;123456789012345;0\r\n"
         "Totale;13;1:4:1,501;123456801358047;12345680135804,7;3\r\n"},
        {"it_IT.UTF-8", "--summary=month",
         "\xEF\xBB\xBFMese;Collegamenti;Durata;Costo totale;Costo medio;Costi non letti\r\n"
         "2001-02;11;1:3:38,501;123456801358037;13717422373115,2;2\r\n"
         "2002-03;2;0:0:23;9,99;9,99;1\r\n"
         "Totale;13;1:4:1,501;123456801358047;12345680135804,7;3\r\n"},
    };
    // The ninth entry is counted from 1 by its place in the log, with the fourth included although
    // it is not in the output. The NULs are escaped so that they can be seen. The text is the same
    // for every report and locale, as the check in the loop expects.
    const std::string damaged =
        "Attenzione: Il formato del dato immesso(2,5\\x00\\x00\\x00) non \xC3\xA8 riconosciuto valido. Il separotore "
        "deve essere o un '.' o una ','.\n"
        "registro-viewer: registro danneggiato: la voce 9 ha il costo \"2,5\\x00\\x00\\x00\", che non si pu\xC3\xB2 "
        "convertire in un numero\n";
    // A set, so that a locale with several cases is noted once. It stays empty when all cases ran.
    std::set<std::string> notRun;
    for (const auto& c : cases) {
        // On Windows every run takes the user's locale: the C locale's forms never.
#ifdef _WIN32
        const bool here = c.locale != "C" && runsIn(c.locale);
#else
        const bool here = runsIn(c.locale);
#endif
        // A case whose locale cannot be had is noted and passed over, so that the remaining ones
        // are still checked.
        if (!here) {
            notRun.insert(c.locale);
            continue;
        }
        SCOPED_TRACE(c.locale + " " + c.option);
        const Outcome run = runProgram(folder.path(), {c.option}, c.locale);
        EXPECT_EQ(run.status, 3);
#ifdef _WIN32
        // Windows' own Italian short date writes day and month without a
        // leading zero (3/2/2001), as the user's locale there has it.
        EXPECT_EQ(withPaddedDates(run.out), c.out);
#else
        EXPECT_EQ(run.out, c.out);
#endif
        EXPECT_EQ(run.err, damaged);
    }
    EXPECT_EQ(snapshot(folder.path()), before);
    // Comes last because the skip leaves the function. Before it, all cases that can run have run
    // and the log has been compared; a check that failed earlier still fails the test.
    if (!notRun.empty()) GTEST_SKIP() << notRunIn(*notRun.begin()) << "; the cases of other locales ran";
}

TEST_F(CommandLine, SeparatorFollowsTheLocaleUnlessNamed) {
    writeLog(folder.log());
    // One entry is enough to see the rule. With commas between the fields, 125,5 has to be quoted,
    // and in English the cost text 1,5 is quoted while the number 1.5 is not. With semicolons or
    // tabs neither needs quotes.
    const struct {
        std::string locale;
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {"it_IT.UTF-8", {"--csv"}, "2000-03-01 10:30:00;10:30:00;125,5;1,5;1,5;Mario Rossi\r\n"},
        {"en_US.UTF-8", {"--csv"}, "2000-03-01 10:30:00,10:30:00 AM,125.5,1.5,\"1,5\",Mario Rossi\r\n"},
        {"en_US.UTF-8",
         {"--csv", "--separator=semicolon"},
         "2000-03-01 10:30:00;10:30:00 AM;125.5;1.5;1,5;Mario Rossi\r\n"},
        {"it_IT.UTF-8",
         {"--csv", "--separator=comma"},
         "2000-03-01 10:30:00,10:30:00,\"125,5\",\"1,5\",\"1,5\",Mario Rossi\r\n"},
        {"it_IT.UTF-8",
         {"--csv", "--separator=tab"},
         "2000-03-01 10:30:00\t10:30:00\t125,5\t1,5\t1,5\tMario Rossi\r\n"},
    };
    std::set<std::string> notRun;
    for (const auto& c : cases) {
        if (!runsIn(c.locale)) {
            notRun.insert(c.locale);
            continue;
        }
        const Outcome run = runProgram(folder.path(), c.args, c.locale);
        ASSERT_EQ(run.status, 0) << run.err;
        // Steps over the header and its line end, then cuts out the next line with its own CR LF,
        // so the line end is compared as well.
        const std::size_t start = run.out.find("\r\n") + 2;
        EXPECT_EQ(run.out.substr(start, run.out.find("\r\n", start) + 2 - start), c.firstLine) << c.locale;
    }
    if (!notRun.empty()) GTEST_SKIP() << notRunIn(*notRun.begin()) << "; the cases of other locales ran";
}

TEST_F(CommandLine, AFolderGivesItsRegistroDatIgnoringCase) {
    fs::create_directory(folder.path() / "logs");
    // The folder holds the log under a name that differs from Registro.dat in case alone. A system
    // that tells cases apart would not find it by opening the usual name, so the program has to
    // look through the folder.
    writeLog(folder.path() / "logs" / "registro.DAT");
    const Outcome run = runProgram(folder.path(), {"--csv", "logs"}, "it_IT.UTF-8");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(lineCount(run.out), 4u);
    // A single file must be left: opening the usual name in a way that creates it would add an
    // empty log beside the real one.
    EXPECT_EQ(snapshot(folder.path() / "logs").size(), 1u);  // no Registro.dat made beside it
}

// The lines of a CSV end in CR LF on every system, however the program's
// standard output is opened; a name no ANSI code page can spell reaches it.
// The lines of a CSV end in CR LF on every system, however the program's
// standard output is opened; a name no ANSI code page can spell reaches it.
TEST_F(CommandLine, ALogOfAnyNameGivesItsLinesUnchanged) {
    for (const fs::path file : {u"Registro.dat", u"Registro \u0142\u4e2d.dat"}) {
        // The program takes its arguments as UTF-8, which u8string gives on every system. The copy
        // is needed because its characters are of the type char8_t and a std::string holds char.
        const std::u8string text = file.u8string();
        const std::string name(text.begin(), text.end());
        SCOPED_TRACE(name);
        writeLog(folder.path() / file);
        const Outcome run = runProgram(folder.path(), {"--csv", name});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(lineCount(run.out), 4u);
        // As many carriage returns as line feeds, and no two in a row: an output opened in text
        // mode on Windows would turn each CR LF into CR CR LF.
        EXPECT_EQ(static_cast<std::size_t>(std::count(run.out.begin(), run.out.end(), '\r')), 4u);
        EXPECT_EQ(run.out.find("\r\r"), std::string::npos);
        EXPECT_NE(run.out.find("Mario Rossi\r\n"), std::string::npos);
    }
}

TEST_F(CommandLine, ADamagedLogIsWrittenWholeLeftUnchangedAndGivesStatusThree) {
    if (!runsIn("it_IT.UTF-8")) GTEST_SKIP() << notRunIn("it_IT.UTF-8");
    // Two kinds of bad cost. The text 1,2,3 is refused with a message and the run goes on; ,5 is
    // refused too and also makes the log damaged. The entry after them shows that the report does
    // not stop there.
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1), 10, u"1", u"primo"))
        .add(entry(oleDate(2000, 3, 2), 20, u"1,2,3", u"rifiutato"))
        .add(entry(oleDate(2000, 3, 3), 30, u",5", u"danneggiato"))
        .add(entry(oleDate(2000, 3, 4), 40, u"2", u"dopo"))
        .write(folder.log());
    const auto before = snapshot(folder.path());
    const Outcome run = runProgram(folder.path(), {"--csv", "Registro.dat"}, "it_IT.UTF-8");
    EXPECT_EQ(run.status, 3);
    // Each entry keeps its line. Where the cost could not be read the number is left empty, while
    // the column beside it still shows the text found in the log.
    EXPECT_EQ(run.out, italianHeader +
                           "2000-03-01 00:00:00;;10;1;1;primo\r\n"
                           "2000-03-02 00:00:00;;20;;1,2,3;rifiutato\r\n"
                           "2000-03-03 00:00:00;;30;;,5;danneggiato\r\n"
                           "2000-03-04 00:00:00;;40;2;2;dopo\r\n");
    // Compared letter for letter, spelling included, so a change to the program's message has to
    // be made here as well.
    const std::string rejected = ") non è riconosciuto valido. Il separotore deve essere o un '.' o una ','.\n";
    EXPECT_EQ(run.err, "Attenzione: Il formato del dato immesso(1,2,3" + rejected +
                           "Attenzione: Il formato del dato immesso(,5" + rejected +
                           "registro-viewer: registro danneggiato: la voce 3 ha il costo \",5\", che non si può "
                           "convertire in un numero\n");
    EXPECT_EQ(snapshot(folder.path()), before);
}

// Texts from the log and names of files reach a terminal with their control
// characters escaped; the CSV keeps the log's bytes.
TEST_F(CommandLine, ControlCharactersOnStandardErrorAreEscaped) {
    if (!runsIn("it_IT.UTF-8")) GTEST_SKIP() << notRunIn("it_IT.UTF-8");
    // The cost holds the sequence that clears a terminal's screen and a bell, and the user one
    // that switches to bold. Printed as they are, they would act on the terminal of whoever reads
    // the error.
    LogBuilder().add(entry(oleDate(2000, 3, 1), 10, u",5\x1b[2J\a", u"\x1b[1mMario")).write(folder.log());
    const Outcome damaged = runProgram(folder.path(), {"--csv", "Registro.dat"}, "it_IT.UTF-8");
    EXPECT_EQ(damaged.status, 3);
    // The report keeps the raw characters, since it has to give back what the log says; the
    // escaping belongs to the messages.
    EXPECT_EQ(damaged.out, italianHeader + "2000-03-01 00:00:00;;10;;,5\x1b[2J\a;\x1b[1mMario\r\n");
    EXPECT_EQ(damaged.err,
              "Attenzione: Il formato del dato immesso(,5\\x1b[2J\\x07) non è riconosciuto valido. Il separotore deve "
              "essere o un '.' o una ','.\n"
              "registro-viewer: registro danneggiato: la voce 1 ha il costo \",5\\x1b[2J\\x07\", che non si può "
              "convertire in un numero\n");

    // The name holds a line break. Escaped as \x0d\x0a it leaves the message on one line, so that
    // a name cannot look like a second message.
    const Outcome missing = runProgram(folder.path(), {"--csv", "a\x1b[2J\r\nb.dat"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "registro-viewer: il registro non esiste: a\\x1b[2J\\x0d\\x0ab.dat\n");
    // U+009B is a control character that begins a terminal sequence without an escape character.
    // UTF-8 writes it as the two bytes C2 9B; the message shows the character's own number, \x9b.
    const Outcome wrong = runProgram(folder.path(), {"--csv", "--period=\u009b31m"}, "it_IT.UTF-8");
    EXPECT_EQ(wrong.status, 2);
    EXPECT_EQ(wrong.err.substr(0, wrong.err.find('\n')), "registro-viewer: periodo non valido: \\x9b31m");
}

// The log is the bytes given, whether or not they are UTF-8 and whatever the
// locale; a name that is no UTF-8 is shown with its bytes escaped.
TEST_F(CommandLine, ALogNameIsTakenByItsBytes) {
    // A name that is no UTF-8, one that is, and one that begins with a dash and can be reached
    // after "--". Names the system cannot hold are not written, and the loop below passes over
    // their cases.
    for (const char* name : {"chiamate\xFF.dat", "Nicol\xC3\xB2.dat", "-reverse"}) {
        if (nameHere(name)) writeLog(folder.path() / fileNamed(name));
    }
    // The names with \xFE differ by one byte from a log that exists, so a program that replaced
    // unreadable bytes could open the wrong file. In the ISO-8859-1 locale the UTF-8 name has to
    // find its file without being converted. A missing name that is UTF-8 is shown as text, not
    // escaped.
    const struct {
        std::string locale;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"C", {"--csv", "chiamate\xFF.dat"}, 0, ""},
        {"it_IT.UTF-8", {"--csv", "chiamate\xFF.dat"}, 0, ""},
        {"C", {"--csv", "Nicol\xC3\xB2.dat"}, 0, ""},
        {"it_IT.ISO-8859-1", {"--csv", "Nicol\xC3\xB2.dat"}, 0, ""},
        {"C", {"--csv", "--", "-reverse"}, 0, ""},
        {"C", {"--csv", "chiamate\xFE.dat"}, 2, "registro-viewer: il registro non esiste: chiamate\\xfe.dat\n"},
        {"it_IT.UTF-8", {"chiamate\xFE.dat"}, 2, "registro-viewer: il registro non esiste: chiamate\\xfe.dat\n"},
        {"C", {"--csv", "Nicol\xC3\xB2"}, 2, "registro-viewer: il registro non esiste: Nicol\xC3\xB2\n"},
    };
    bool allRan = true;
    for (const auto& c : cases) {
        // In each case the log's name is the last argument, which is why back() is the one to ask
        // about.
        if (!nameHere(c.args.back()) || !runsIn(c.locale)) {
            allRan = false;
            continue;
        }
        const Outcome run = runProgram(folder.path(), c.args, c.locale);
        EXPECT_EQ(run.status, c.status) << c.args.back() << " in " << c.locale;
        EXPECT_EQ(run.err, c.err) << c.args.back() << " in " << c.locale;
        if (c.status == 0) {
            EXPECT_EQ(lineCount(run.out), 4u) << c.args.back() << " in " << c.locale;
        }
    }
    if (!allRan)
        GTEST_SKIP() << "a name that is no UTF-8 names no file on Windows, where names are text; the others ran";
}

// The columns that all summaries share. The tests put the first one in front, which depends on the
// kind: Mese, Utente or Registro. The semicolons make it fit Italian output.
const std::string summaryColumns = "Collegamenti;Durata;Costo totale;Costo medio;Costi non letti\r\n";

TEST_F(CommandLine, SummaryByMonthOrByUserWithoutAnyDisplay) {
    writeLog(folder.log());
    const auto before = snapshot(folder.path());
    const std::string bom(report::utf8ByteOrderMark);
    // The sums of the three entries: 215.5 seconds are 0 hours, 3 minutes and 35.5 seconds,
    // written without zeros in front, and 6.75 divided by the three costs is 2.25.
    const std::string total = "Totale;3;0:3:35,5;6,75;2,25;0\r\n";
    // With the month starting on the 15th, 1 June 1990 falls in the span from 15 May to 14 June,
    // and 1 January 9999 in one that begins the year before. By bytes Mario would come before
    // futuro; the language puts futuro first. With commas between the fields even a duration such
    // as 0:2:5,5 needs quotes.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--summary=month"},
         bom + "Mese;" + summaryColumns + "1990-06;1;0:1:0;2,25;2,25;0\r\n2000-03;1;0:2:5,5;1,5;1,5;0\r\n" +
             "9999-01;1;0:0:30;3;3;0\r\n" + total},
        {{"--summary=month", "--billing-day=15", "Registro.dat"},
         bom + "Mese;" + summaryColumns + "1990-05-15 \xE2\x80\x93 1990-06-14;1;0:1:0;2,25;2,25;0\r\n" +
             "2000-02-15 \xE2\x80\x93 2000-03-14;1;0:2:5,5;1,5;1,5;0\r\n" +
             "9998-12-15 \xE2\x80\x93 9999-01-14;1;0:0:30;3;3;0\r\n" + total},
        // Users as the language sorts them.
        {{"--summary=user", "."},
         bom + "Utente;" + summaryColumns + "futuro;1;0:0:30;3;3;0\r\nMario Rossi;1;0:2:5,5;1,5;1,5;0\r\n" +
             "\"Nicol\xC3\xB2; \"\"N\"\"\";1;0:1:0;2,25;2,25;0\r\n" + total},
        // No entry of a later year belongs to the current month.
        {{"--summary=user", "--period=month"}, bom + "Utente;" + summaryColumns + "Totale;0;0:0:0;0;;0\r\n"},
        {{"--summary=month", "--separator=comma"},
         bom + "Mese,Collegamenti,Durata,Costo totale,Costo medio,Costi non letti\r\n" +
             "1990-06,1,0:1:0,\"2,25\",\"2,25\",0\r\n2000-03,1,\"0:2:5,5\",\"1,5\",\"1,5\",0\r\n" +
             "9999-01,1,0:0:30,3,3,0\r\nTotale,3,\"0:3:35,5\",\"6,75\",\"2,25\",0\r\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), c.args, "it_IT.UTF-8");
        EXPECT_EQ(run.status, 0) << c.args[0] << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.err, "") << c.args[0];
    }
    if (!runsIn("en_US.UTF-8")) {
        // The comparison is made here as well because the skip leaves the function and the one at
        // the end would not be reached.
        EXPECT_EQ(snapshot(folder.path()), before);
        GTEST_SKIP() << notRunIn("en_US.UTF-8") << "; the Italian cases ran";
    }
    // English numbers: "," between the fields.
    const Outcome english = runProgram(folder.path(), {"--summary=user"}, "en_US.UTF-8");
    EXPECT_EQ(english.out.substr(0, english.out.find("\r\n") + 2),
              bom + "Utente,Collegamenti,Durata,Costo totale,Costo medio,Costi non letti\r\n");
    EXPECT_NE(english.out.find("\r\nTotale,3,0:3:35.5,6.75,2.25,0\r\n"), std::string::npos) << english.out;
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_F(CommandLine, SummaryUsageErrorsAndALogThatCannotBeRead) {
    // The log does not have the usual name, so the run without a LOG at the end finds nothing to
    // read, while the cases of the table name it themselves.
    writeLog(folder.path() / "log.dat");
    const auto before = snapshot(folder.path());
    // Day 0 and day 29 are both refused; 28 is the last day that every month has. Further cases
    // give an option a report it does not belong to, ask for two reports at once or name the same
    // option twice.
    const struct {
        std::vector<std::string> args;
        std::string first;  // the first line on standard error
    } cases[] = {
        {{"--summary=week", "log.dat"}, "registro-viewer: riepilogo non valido: week"},
        {{"--summary"}, "registro-viewer: manca il valore di --summary"},
        {{"--summary=month", "--billing-day=0", "log.dat"}, "registro-viewer: giorno di inizio non valido: 0"},
        {{"--summary=month", "--billing-day=29", "log.dat"}, "registro-viewer: giorno di inizio non valido: 29"},
        {{"--summary=month", "--billing-day=x", "log.dat"}, "registro-viewer: giorno di inizio non valido: x"},
        {{"--summary=month", "--billing-day=-1", "log.dat"}, "registro-viewer: giorno di inizio non valido: -1"},
        {{"--billing-day=15", "log.dat"}, "registro-viewer: --billing-day vale solo con --summary"},
        {{"--csv", "--billing-day=15", "log.dat"}, "registro-viewer: --billing-day vale solo con --summary"},
        {{"--csv", "--summary=user", "log.dat"}, "registro-viewer: --csv e --summary non vanno insieme"},
        {{"--summary=user", "--summary=month", "log.dat"}, "registro-viewer: --summary data più volte"},
        {{"--summary=user", "--period=months:0", "log.dat"}, "registro-viewer: periodo non valido: months:0"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.first;
        EXPECT_EQ(run.out, "") << c.first;
        // The first line alone is compared here; the one that points to the help is checked with
        // the general usage errors.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first);
    }
    // Without LOG the fixed path, which a report never creates.
    const Outcome missing = runProgram(folder.path(), {"--summary=month"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "registro-viewer: il registro non esiste: " + inWorkingFolder("Registro.dat") + "\n");
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_F(CommandLine, SummaryOfADamagedLogCountsTheUnreadCostsAndGivesStatusThree) {
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1), 10, u"1", u"primo"))
        .add(entry(oleDate(2000, 3, 2), 20, u"1,2,3", u"rifiutato"))
        .add(entry(oleDate(2000, 4, 3), 30, u",5", u"danneggiato"))
        .add(entry(oleDate(2000, 4, 4), 40, u"2", u"dopo"))
        .write(folder.log());
    const auto before = snapshot(folder.path());
    const Outcome run = runProgram(folder.path(), {"--summary=month", "Registro.dat"}, "it_IT.UTF-8");
    EXPECT_EQ(run.status, 3);
    // Both months hold one cost that could not be read. Its entry counts among the calls and its
    // duration is added, but the mean leaves it out: 3 divided by the 2 costs read gives 1,5, not
    // 3 divided by 4.
    EXPECT_EQ(run.out, std::string(report::utf8ByteOrderMark) + "Mese;" + summaryColumns +
                           "2000-03;2;0:0:30;1;1;1\r\n2000-04;2;0:1:10;2;2;1\r\nTotale;4;0:1:40;3;1,5;2\r\n");
    // Looks for the line about the damage alone, so the messages about the single costs may stand
    // around it.
    EXPECT_NE(run.err.find("registro-viewer: registro danneggiato: la voce 3 ha il costo \",5\", che non si può "
                           "convertire in un numero\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(snapshot(folder.path()), before);
}

// --summary ends as --csv does, whatever the log and the standard output:
// written (0), a log that cannot be read (2), a damaged log (3), a standard
// output that takes nothing (1, also for a damaged log); no file changes.
TEST_F(CommandLine, SummaryEndsWithTheStatusesOfCsv) {
    // False where the system has no such device, as on Windows; the cases that need it are then
    // passed over in the loop.
    const bool full = fs::exists("/dev/full");
    // The arguments leave out the report, since each case runs with all three. In the last case
    // two things go wrong, and the failed output, 1, outranks the damaged log, 3: a report that
    // was not written matters more.
    const struct {
        const char* name;
        bool damaged;
        std::vector<std::string> args;
        bool toFull;
        int status;
    } cases[] = {
        {"written", false, {"Registro.dat"}, false, 0},
        {"the fixed path", false, {}, false, 0},
        {"a folder with the log", false, {"."}, false, 0},
        {"a missing log", false, {"manca.dat"}, false, 2},
        {"a folder without the log", false, {"vuota"}, false, 2},
        {"a damaged log", true, {"Registro.dat"}, false, 3},
        {"a full standard output", false, {"Registro.dat"}, true, 1},
        {"a damaged log and a full standard output", true, {"Registro.dat"}, true, 1},
    };
    fs::create_directory(folder.path() / "vuota");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.toFull && !full) continue;
        // The log is written anew for each case under the same name, so a damaged one does not
        // reach the next case. The snapshot is taken after that.
        LogBuilder log;
        log.add(entry(oleDate(2000, 3, 1), 10, u"1", u"primo"));
        if (c.damaged) log.add(entry(oleDate(2000, 3, 2), 20, u",5", u"danneggiato"));
        log.add(entry(oleDate(2000, 4, 1), 30, u"2", u"dopo")).write(folder.log());
        const auto before = snapshot(folder.path());
        for (const char* report : {"--csv", "--summary=month", "--summary=user"}) {
            SCOPED_TRACE(report);
            std::vector<std::string> args{report};
            args.insert(args.end(), c.args.begin(), c.args.end());
            // The optional decides how the output is opened: with a path the device is opened as
            // it stands, without one the run gets a file of its own that is read back.
            const Outcome run =
                runProgram(folder.path(), args, "C", c.toFull ? std::optional<fs::path>("/dev/full") : std::nullopt);
            EXPECT_EQ(run.status, c.status) << run.err;
            EXPECT_EQ(snapshot(folder.path()), before);
        }
    }
}

// A standard output that is the log itself, by its name or a hard link of
// it, is refused before a byte is written: the log stays as it was.
TEST_F(CommandLine, AStandardOutputThatIsTheLogIsRefused) {
    writeLog(folder.log());
    // A hard link is a second name for the same file, with nothing in the name to tell. Comparing
    // paths would miss it, so the program has to compare the files themselves.
    fs::create_hard_link(folder.log(), folder.path() / "collegamento.dat");
    writeLog(folder.path() / "altro.dat");
    const auto before = snapshot(folder.path());
    const std::string refused = "): il rapporto non viene scritto, per non cambiare il registro\n";
    // The output is the file standard output is opened on, and shown is the log as the message
    // names it: by the argument given, not by the output's name. The first case has the same name
    // on both sides, the next ones differ.
    const struct {
        std::vector<std::string> args;
        fs::path output;
        std::string shown;
    } cases[] = {
        {{"--csv", "Registro.dat"}, "Registro.dat", "Registro.dat"},
        {{"--csv", "Registro.dat"}, "collegamento.dat", "Registro.dat"},
        {{"--csv", "collegamento.dat"}, "Registro.dat", "collegamento.dat"},
        {{"--csv", "."}, "collegamento.dat", "Registro.dat"},
        {{"--summary=month", "Registro.dat"}, "Registro.dat", "Registro.dat"},
        {{"--summary=user"}, "collegamento.dat", "Registro.dat"},
        {{"--csv"}, "Registro.dat", "Registro.dat"},
        // One log of several: nothing of the others is written into it either.
        {{"--csv", "altro.dat", "collegamento.dat"}, "Registro.dat", "collegamento.dat"},
        {{"--summary=log", "collegamento.dat", "altro.dat"}, "Registro.dat", "collegamento.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front() + " > " + c.output.string());
        // With a path given, execute opens the file without emptying it. A difference in the
        // snapshot can then come from the program alone, even if it wrote a byte-order mark and
        // nothing more.
        const Outcome run = runProgram(folder.path(), c.args, "C", folder.path() / c.output);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  "registro-viewer: lo standard output è il registro stesso (" + inWorkingFolder(c.shown) + refused);
        EXPECT_EQ(snapshot(folder.path()), before);
    }
}

// A folder with several names that match Registro.dat ignoring case, and
// none exactly: which names are there, and that the choice is not clear.
TEST_F(CommandLine, AFolderWithSeveralLogsAlikeSaysWhichAndThatTheChoiceIsAmbiguous) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows finds names ignoring case itself: two such names are one";
#else
    // The two names can stand side by side on a file system that tells upper from lower case. With
    // neither spelled exactly Registro.dat, taking either one would be a guess.
    fs::create_directory(folder.path() / "due");
    writeLog(folder.path() / "due" / "registro.dat");
    writeLog(folder.path() / "due" / "REGISTRO.DAT");
    const std::string reason =
        "registro-viewer: non si sa quale registro usare: nella cartella %s non c'è Registro.dat, ma ci sono "
        "REGISTRO.DAT e registro.dat\n";
    // Puts the folder in place of %s. It works on a copy because replace changes the string, and
    // the reason is used again for the next case.
    auto in = [&](const std::string& folderShown) {
        std::string line = reason;
        return line.replace(line.find("%s"), 2, folderShown);
    };
    // The folder is shown as it was typed. In the last case the program runs inside it without a
    // LOG, so its full path stands there instead.
    const struct {
        fs::path runIn;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {folder.path(), {"--csv", "due"}, in("due")},
        {folder.path(), {"--summary=user", "due"}, in("due")},
        {folder.path(), {"due"}, in("due")},
        {folder.path() / "due", {"--csv"}, in(inWorkingFolder("due"))},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(c.runIn, c.args);
        EXPECT_EQ(run.status, 2) << c.args.front();
        EXPECT_EQ(run.out, "") << c.args.front();
        EXPECT_EQ(run.err, c.err);
    }
#endif
}

// A name too long for the system: said why it cannot be read.
TEST_F(CommandLine, ALogThatCannotBeOpenedSaysWhy) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes a name beyond its limit for a path that is not found";
#endif
    // The usual file systems allow 255 bytes for a name, so 300 are refused when the file is
    // looked up. The answer has to be that the name is too long and not that the log is missing.
    const std::string tooLong(300, 'x');
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--csv", tooLong}, {tooLong}}) {
        const Outcome run = runProgram(folder.path(), args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err,
                  "registro-viewer: il registro non si può leggere: " + tooLong + " (il nome è troppo lungo)\n");
    }
}

TEST_F(CommandLine, TheViewerWithALogThatCannotBeReadNeedsNoDisplay) {
    // Without --csv or another report this is a start of the viewer, and the run has no display.
    // The log therefore has to be checked, and the error printed, before a window is attempted.
    const Outcome run = runProgram(folder.path(), {"manca.dat"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "registro-viewer: il registro non esiste: manca.dat\n");
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// The lines of `text` without their line ends.
std::vector<std::string> linesOf(const std::string& text) {
    // Takes one carriage return off the end of a line, so output with CR LF and output with LF
    // compare alike. A last line without a line end is kept, and an empty text gives no lines.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Several logs in one run: one missing, one damaged and one that cannot be
// read as a log (a named pipe, which is never opened; the system's null
// device on Windows) among good ones. Each bad one is named on standard error, every entry of
// the others is written, the status is the worst, and nothing changes.
TEST_F(CommandLine, SeveralLogsReportEveryGoodEntryAndTheWorstStatus) {
    // The user, date and duration differ from log to log, so a line in the output shows which log
    // it came from, and a lost or doubled entry is seen.
    LogBuilder().add(entry(oleDate(2000, 3, 1), 10, u"1", u"primo")).write(folder.path() / "a.dat");
    LogBuilder()
        .add(entry(oleDate(2000, 3, 2), 20, u",5", u"danneggiato"))
        .add(entry(oleDate(2000, 3, 3), 30, u"2", u"dopo"))
        .write(folder.path() / "rotto.dat");
#ifdef _WIN32
    const std::string unreadable = "NUL";
#else
    const std::string unreadable = "tubo.dat";
    ASSERT_EQ(::mkfifo((folder.path() / unreadable).c_str(), 0600), 0);
#endif
    fs::create_directory(folder.path() / "pc2");
    LogBuilder().add(entry(oleDate(2000, 4, 1), 40, u"3", u"secondo")).write(folder.path() / "pc2" / "Registro.dat");
    const auto before = snapshot(folder.path());
    const std::string missing = "registro-viewer: il registro non esiste: manca.dat\n";
    const std::string notAFile = "registro-viewer: il registro non è un file regolare: " + unreadable + "\n";
    const std::string damaged =
        "registro-viewer: registro danneggiato: rotto.dat: la voce 1 ha il costo \",5\", che "
        "non si può convertire in un numero\n";
    const std::string header = "\xEF\xBB\xBFRegistro,Data,Ora,Durata,Costo,Testo costo,Utente";
    const std::string a = "a.dat,2000-03-01 00:00:00,,10,1,1,primo";
    const std::string rotto1 = "rotto.dat,2000-03-02 00:00:00,,20,,\",5\",danneggiato";
    const std::string rotto2 = "rotto.dat,2000-03-03 00:00:00,,30,2,2,dopo";
    const std::string pc2 =
        "pc2" + std::string(1, fs::path::preferred_separator) + "Registro.dat,2000-04-01 00:00:00,,40,3,3,secondo";
    // The status is the highest of those met: a missing log gives 2, a damaged one 3, and both
    // together 3. The good logs are written in the order of the arguments. When no log could be
    // read there is no header either, and the output is empty.
    const struct {
        std::vector<std::string> logs;
        int status;
        std::vector<std::string> lines;  // of the CSV
        std::vector<std::string> errors;
    } cases[] = {
        {{"a.dat", "pc2"}, 0, {header, a, pc2}, {}},
        {{"manca.dat", "a.dat"}, 2, {header, a}, {missing}},
        {{"a.dat", unreadable, "pc2"}, 2, {header, a, pc2}, {notAFile}},
        {{"rotto.dat", "a.dat"}, 3, {header, rotto1, rotto2, a}, {damaged}},
        {{"a.dat", "manca.dat", "rotto.dat", unreadable, "pc2"},
         3,
         {header, a, rotto1, rotto2, pc2},
         {missing, damaged, notAFile}},
        {{"manca.dat", unreadable}, 2, {}, {missing, notAFile}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logs.front() + " ... " + c.logs.back());
        std::vector<std::string> args{"--csv", "--separator=comma"};
        args.insert(args.end(), c.logs.begin(), c.logs.end());
        const Outcome csv = runProgram(folder.path(), args);
        EXPECT_EQ(csv.status, c.status) << csv.err;
        EXPECT_EQ(linesOf(csv.out), c.lines);
        for (const std::string& error : c.errors) EXPECT_NE(csv.err.find(error), std::string::npos) << csv.err;
        // The count is exact, so a message that the table does not expect is found as well. A
        // damaged log adds one line more than its entry in errors.
        EXPECT_EQ(lineCount(csv.err), c.errors.size() + (c.status == 3 ? 1 : 0)) << csv.err;  // + the cost's message

        // The same logs in the other reports: the same status and the same
        // lines on standard error; a line for each entry, a row for each log read.
        std::set<std::string> read;
        // The first field of a line is the log's name, and the set keeps each name once, which
        // gives the number of logs read. The loop starts at 1 to pass over the header.
        for (std::size_t i = 1; i < c.lines.size(); ++i) read.insert(c.lines[i].substr(0, c.lines[i].find(',')));
        // JSON has no header, so it has one line less than the CSV. The summary by log has a row
        // for each log read plus the header and the total: two logs give 4 lines. For the summary
        // by user the count is not checked, which npos stands for.
        const struct {
            const char* report;
            std::size_t lines;
        } others[] = {
            {"--json", c.lines.empty() ? 0 : c.lines.size() - 1},
            {"--summary=log", read.empty() ? 0 : read.size() + 2},
            {"--summary=user", std::string::npos},
        };
        for (const auto& other : others) {
            std::vector<std::string> args2{other.report};
            args2.insert(args2.end(), c.logs.begin(), c.logs.end());
            const Outcome run = runProgram(folder.path(), args2);
            EXPECT_EQ(run.status, c.status) << other.report;
            // Messages must not depend on the report, so the CSV's standard error serves as the
            // expected text for the others.
            EXPECT_EQ(run.err, csv.err) << other.report;
            if (other.lines != std::string::npos) {
                EXPECT_EQ(lineCount(run.out), other.lines) << other.report;
            }
        }
        EXPECT_EQ(snapshot(folder.path()), before);
    }
}

// --summary sums every log; --summary=log gives a row for each and their total.
TEST_F(CommandLine, SummaryOfSeveralLogsSumsThemOrGivesARowForEach) {
    // Mario is in both logs, so the summary by user has to join his entries: 10 + 30 is 40
    // seconds. His cost 1.2.3 is refused without making the log damaged, so the status stays 0 and
    // the cost counts as unread. The total mean is 3.75 divided by three costs, 1.25.
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1), 10, u"1,5", u"Mario"))
        .add(entry(oleDate(2000, 4, 1), 20, u"2", u"anna"))
        .write(folder.path() / "a.dat");
    LogBuilder()
        .add(entry(oleDate(2000, 3, 9), 30, u"1.2.3", u"Mario"))
        .add(entry(oleDate(1999, 1, 1), 40, u"0,25", u"Zeno"))
        .write(folder.path() / "b.dat");
    const std::string bom(report::utf8ByteOrderMark);
    const struct {
        const char* report;
        std::string out;
    } cases[] = {
        {"--summary=month", bom + "Mese;" + summaryColumns + "1999-01;1;0:0:40;0,25;0,25;0\r\n" +
                                "2000-03;2;0:0:40;1,5;1,5;1\r\n2000-04;1;0:0:20;2;2;0\r\n" +
                                "Totale;4;0:1:40;3,75;1,25;1\r\n"},
        // The users as the language sorts them, whichever log they came from.
        {"--summary=user", bom + "Utente;" + summaryColumns + "anna;1;0:0:20;2;2;0\r\nMario;2;0:0:40;1,5;1,5;1\r\n" +
                               "Zeno;1;0:0:40;0,25;0,25;0\r\nTotale;4;0:1:40;3,75;1,25;1\r\n"},
        {"--summary=log", bom + "Registro;" + summaryColumns + "a.dat;2;0:0:30;3,5;1,75;0\r\n" +
                              "b.dat;2;0:1:10;0,25;0,25;1\r\nTotale;4;0:1:40;3,75;1,25;1\r\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), {c.report, "a.dat", "b.dat"}, "it_IT.UTF-8");
        EXPECT_EQ(run.status, 0) << c.report << run.err;
        EXPECT_EQ(run.out, c.out) << c.report;
    }
    // One log: the summary of that log alone, as before.
    const Outcome one = runProgram(folder.path(), {"--summary=log", "a.dat"}, "it_IT.UTF-8");
    EXPECT_EQ(one.out,
              bom + "Registro;" + summaryColumns + "a.dat;2;0:0:30;3,5;1,75;0\r\nTotale;2;0:0:30;3,5;1,75;0\r\n");
}

// --recursive takes every Registro.dat in any case under the folders given,
// sorted by path, each folder once however many links lead to it, a link
// back up included.
TEST_F(CommandLine, RecursiveFindsEveryLogInAnyCaseOnceSortedByPath) {
    const fs::path archive = folder.path() / "archivio";
    // Each name spells Registro.dat in a different case, and the last one lies two folders deeper,
    // so both the comparison of names and the descent are tried.
    const std::vector<fs::path> logs = {"pc1/Registro.dat", "PC2/REGISTRO.DAT", "pc3/registro.dat",
                                        "pc3/vecchi/2001/Registro.Dat"};
    for (std::size_t i = 0; i < logs.size(); ++i) {
        fs::create_directories((archive / logs[i]).parent_path());
        // Each log has an entry on a day of its own. Two copies of one log would show as two lines
        // under one name.
        LogBuilder()
            .add(entry(oleDate(2000, 1, static_cast<unsigned>(i + 1)), 10, u"1", u"utente"))
            .write(archive / logs[i]);
    }
    // Not logs: another name, a log set aside, a folder of the log's name.
    writeLog(archive / "pc1" / "Registro.dat.danneggiato");
    writeLog(archive / "pc1" / "altro.dat");
    // A folder that bears the log's name is no log; taken for one, it would give an error and
    // spoil the status 0 expected below.
    fs::create_directories(archive / "pc4" / "registro.dat");
    bool links = true;
    std::error_code ec;
    // The link leads from pc1 back to the folder above it. A walk that followed it without
    // remembering where it had been would not come to an end. The error code keeps a system that
    // refuses links from ending the test with an exception.
    fs::create_directory_symlink("..", archive / "pc1" / "su", ec);  // a loop
    if (!ec) fs::create_directory_symlink(archive / "pc1", archive / "pc0", ec);
    if (ec) links = false;
    const auto before = snapshot(folder.path());

    const Outcome run = runProgram(folder.path(), {"--csv", "--separator=comma", "--recursive", "archivio"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::vector<std::string> found;
    // Takes the first field of each line, which is the log's name. The header gives the byte-order
    // mark and Registro, so the expected list begins with that.
    for (const std::string& line : linesOf(run.out)) found.push_back(line.substr(0, line.find(',')));
    std::vector<std::string> expected{"\xEF\xBB\xBFRegistro"};
    // pc1 is reached first through its link pc0, which comes first in path order.
    for (const fs::path& log : logs) {
        // The folder pc1 can be reached by two paths and is entered once, by the one that sorts
        // first. Its log is therefore listed under pc0 where links could be made, and under pc1
        // otherwise.
        fs::path shown =
            links && *log.begin() == "pc1" ? "archivio" / fs::path("pc0") / log.filename() : "archivio" / log;
        expected.push_back(shown.make_preferred().string());
    }
    // Sorts from the second place on, so that the header stays first. The order is that of the
    // characters, with capitals before small letters: PC2 comes before pc0.
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(found, expected) << run.out;
    EXPECT_EQ(snapshot(folder.path()), before);

    // A folder without any log is said so; the others are reported all the same.
    fs::create_directory(folder.path() / "vuota");
    const Outcome empty = runProgram(folder.path(), {"--summary=log", "--recursive", "vuota", "archivio"});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, "registro-viewer: nessun registro nella cartella: vuota\n");
    // Four logs, the header and the total make 6 lines. The empty folder adds no row, but it does
    // raise the status to 2.
    EXPECT_EQ(lineCount(empty.out), logs.size() + 2);
    if (!links) GTEST_SKIP() << "symbolic links cannot be made here; the tree without them was walked";
}

// JSON Lines read back by a real parser: numbers with a point whatever the
// locale, null for what has no value, and every Windows-1252 character of a
// text, quotes, backslashes and control characters included.
TEST_F(CommandLine, JsonLinesAreReadBackByAParser) {
    if (!runsIn("it_IT.UTF-8")) GTEST_SKIP() << notRunIn("it_IT.UTF-8");
    // Starts at 1 because NUL serves as padding in the log's texts and would not come back. The
    // other 255 characters make up the name of one user.
    std::u16string every;
    for (std::size_t b = 1; b < 256; ++b) every += platform::cp1252ToUnicode[b];
    // The second entry has no value in three places: a date far beyond the calendar, a duration
    // that is no number and a cost with two points. The first one has ordinary values, and the
    // third has very large and small ones and an empty user.
    LogBuilder()
        .add(entry(oleDate(2000, 3, 1, 10, 30, 0), 125.5, u"1,5", u"Mario", Date{0.4375}))
        .add(entry(1e9, std::nan(""), u"1.2.3", every, std::u16string(u"a\"b\\c")))
        .add(entry(oleDate(1999, 12, 31, 23, 59, 59), -1e300, u"-0,001", u""))
        .write(folder.log());
    // The second form names the same log twice, once by file and once by folder, so it counts as
    // several logs and has twice the entries: 6 objects instead of 3.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--json"}, {"--json", "Registro.dat", "."}}) {
        const bool several = args.size() > 1;
        SCOPED_TRACE(several ? "several logs" : "one log");
        const Outcome run = runProgram(folder.path(), args, "it_IT.UTF-8");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out.front(), '{');  // no byte-order mark
        std::vector<QJsonObject> objects;
        for (const std::string& line : linesOf(run.out)) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
            // An assertion that ends the test, since the objects below are taken by their index
            // and would be out of step after a line that could not be read.
            ASSERT_EQ(error.error, QJsonParseError::NoError) << line << ": " << error.errorString().toStdString();
            ASSERT_TRUE(document.isObject()) << line;
            objects.push_back(document.object());
        }
        ASSERT_EQ(objects.size(), several ? 6u : 3u);
        const QJsonObject& mario = objects[0];
        EXPECT_EQ(mario.value("data").toString(), "2000-03-01T10:30:00");
        EXPECT_EQ(mario.value("ora").toString(), "10:30:00");
        EXPECT_EQ(mario.value("durata").toDouble(), 125.5);
        EXPECT_EQ(mario.value("costo").toDouble(), 1.5);
        EXPECT_EQ(mario.value("testo_costo").toString(), "1,5");
        EXPECT_EQ(mario.value("utente").toString(), "Mario");
        // The parser gives values and no longer shows how they were written, so the raw text is
        // searched for the point, which Italian would otherwise write as a comma.
        EXPECT_NE(run.out.find("\"durata\":125.5,\"costo\":1.5,"), std::string::npos);  // a point, in Italian
        const QJsonObject& odd = objects[1];
        // Null and not 0 or an empty text: a reader could take those for real values. The cost's
        // text is still given, so nothing of the log is lost.
        EXPECT_TRUE(odd.value("data").isNull());
        EXPECT_EQ(odd.value("ora").toString(), "a\"b\\c");
        EXPECT_TRUE(odd.value("durata").isNull());
        EXPECT_TRUE(odd.value("costo").isNull());
        EXPECT_EQ(odd.value("testo_costo").toString(), "1.2.3");
        EXPECT_EQ(odd.value("utente").toString(), QString::fromStdU16String(every));
        const QJsonObject& last = objects[2];
        EXPECT_EQ(last.value("data").toString(), "1999-12-31T23:59:59");
        EXPECT_EQ(last.value("durata").toDouble(), -1e300);
        EXPECT_EQ(last.value("costo").toDouble(), -0.001);
        EXPECT_EQ(last.value("utente").toString(), "");
        // The name of the log is added when there are several to tell apart, and is absent for one
        // log, so the key's presence has to follow the number of logs.
        EXPECT_EQ(mario.contains("registro"), several);
        if (several) {
            EXPECT_EQ(objects[0].value("registro").toString(), "Registro.dat");
            // The sixth object is the last entry of the second log, which was given as a folder;
            // its name is the folder joined to the file found in it.
            EXPECT_EQ(objects[5].value("registro").toString(),
                      QString::fromStdString((fs::path(".") / "Registro.dat").make_preferred().string()));
        }
    }
    // The summary too, its numbers with a point.
    const Outcome summary = runProgram(folder.path(), {"--summary=user", "--json"}, "it_IT.UTF-8");
    EXPECT_EQ(summary.status, 0) << summary.err;
    const std::vector<std::string> rows = linesOf(summary.out);
    // Three users and the total. JSON has no header line, so the first row is already a user.
    ASSERT_EQ(rows.size(), 4u);
    QJsonParseError error{};
    const QJsonObject total = QJsonDocument::fromJson(QByteArray::fromStdString(rows.back()), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError);
    // The total has null for its user because the empty text is itself a user here, that of the
    // third entry. The flag totale says the same outright.
    EXPECT_TRUE(total.value("utente").isNull());
    EXPECT_TRUE(total.value("totale").toBool());
    EXPECT_EQ(total.value("collegamenti").toInt(), 3);
    // The costs that could be read are 1.5 and -0.001, which make 1.499; the third, 1.2.3, is in
    // the count of unread ones.
    EXPECT_EQ(total.value("costo").toDouble(), 1.499);
    EXPECT_EQ(total.value("costi_non_letti").toInt(), 1);
    // Users in the order of their texts: "", the one of every character, Mario.
    const QJsonObject mario = QJsonDocument::fromJson(QByteArray::fromStdString(rows[2]), &error).object();
    EXPECT_EQ(mario.value("utente").toString(), "Mario");
    EXPECT_EQ(mario.value("durata").toDouble(), 125.5);
    EXPECT_FALSE(mario.value("totale").toBool());
}

#ifndef _WIN32
// Runs the program with its standard error on a terminal (script's), its
// standard output into `out`; gives what the terminal showed.
std::string onATerminal(const fs::path& folder, const std::vector<std::string>& arguments, const fs::path& out) {
    // The command stands between single quotes inside a double-quoted one, so the folder, the
    // arguments and the output path must hold no quotes and no characters the shell would expand.
    // The display variables are taken out here, as this run does not go through execute.
    std::string command = "cd '" + folder.string() + "' && env -u DISPLAY -u QT_QPA_PLATFORM '" REGISTRO_VIEWER "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    // Standard output is sent to a file inside the command, which leaves standard error as the one
    // stream on the terminal.
    command += " > '" + out.string() + "'";
    // script runs the command on a terminal of its own and passes on what appears there. Its
    // record of the session goes to /dev/null, and with its input from there too it does not wait
    // for keys.
    const std::string shell = "script -qec \"" + command + "\" /dev/null < /dev/null";
    std::string shown;
    if (std::FILE* pipe = ::popen(shell.c_str(), "r")) {
        char buffer[4096];
        // Reads until nothing more comes, which is when the command has ended. If the pipe could
        // not be opened, the result is an empty text.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) shown.append(buffer, n);
        ::pclose(pipe);
    }
    return shown;
}
#endif

// The progress of a run over several logs shows on a terminal only, and never
// among the report's own output.
TEST_F(CommandLine, ProgressShowsOnlyOnATerminal) {
#ifdef _WIN32
    GTEST_SKIP() << "no terminal to give the program here";
#else
    // Tries the same options on a command that does nothing. A system without script, or with one
    // that takes other options, skips the test here.
    if (std::system("script -qec true /dev/null < /dev/null > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
    writeLog(folder.path() / "a.dat");
    writeLog(folder.path() / "b.dat");
    const testing::TempFolder outputs;
    const std::string shown = onATerminal(folder.path(), {"--summary=user", "a.dat", "b.dat"}, outputs.path() / "out");
    EXPECT_NE(shown.find("registri letti: 1 di 2"), std::string::npos) << shown;
    EXPECT_NE(shown.find("registri letti: 2 di 2"), std::string::npos) << shown;
    EXPECT_EQ(slurp(outputs.path() / "out").find("registri"), std::string::npos);
    // One log is read without any progress, so the word must not appear even on a terminal.
    EXPECT_EQ(onATerminal(folder.path(), {"--summary=user", "a.dat"}, outputs.path() / "out").find("registri"),
              std::string::npos);
    // The same two logs with standard error in a file: a script that keeps the messages must not
    // find the progress among them.
    const Outcome notATerminal = runProgram(folder.path(), {"--summary=user", "a.dat", "b.dat"});
    EXPECT_EQ(notATerminal.status, 0);
    EXPECT_EQ(notATerminal.err, "");
#endif
}

// The lines of a CSV after its header.
std::vector<std::string> csvLines(const std::string& csv) {
    std::vector<std::string> lines;
    // Starts at the end of the header and takes what lies between one CR LF and the next. In
    // H\r\nA\r\n the first is at 1 and the second at 4, which gives A, and then nothing follows
    // the last one. A line break inside a quoted field would split its line, so the logs used here
    // have none.
    std::size_t at = csv.find("\r\n");
    while (at != std::string::npos && at + 2 < csv.size()) {
        const std::size_t end = csv.find("\r\n", at + 2);
        lines.push_back(csv.substr(at + 2, end - at - 2));
        at = end;
    }
    return lines;
}

TEST_F(CommandLine, FromToUserAndSortNarrowAndOrderTheCsvAsTheViewerDoes) {
    // The lines are known by their index from 0. The first three stand at the edges of March: its
    // first moment, its last second and the first moment of April. The second has spaces before
    // the name, the fourth writes it in small letters, and the fifth has a number too large to be
    // a date.
    LogBuilder()
        .add(entry(oleDate(2003, 3, 1, 0, 0, 0), 30, u"1", u"Mario Rossi"))
        .add(entry(oleDate(2003, 3, 31, 23, 59, 59), 10, u"abc", u"  Mario Rossi"))
        .add(entry(oleDate(2003, 4, 1, 0, 0, 0), 20, u"2", u"Luca"))
        .add(entry(oleDate(2003, 2, 28, 12, 0, 0), 40, u"3", u"mario rossi"))
        .add(entry(1e10, 50, u"4", u"Luca"))
        .write(folder.log());
    const Outcome all = runProgram(folder.path(), {"--csv"});
    ASSERT_EQ(all.status, 3) << all.err;  // "abc" makes the log damaged, filter or not
    const std::vector<std::string> lines = csvLines(all.out);
    // The cases pick lines by index, so the test ends here if one is missing.
    ASSERT_EQ(lines.size(), 5u);
    // The last day counts whole, as 23:59:59 on 31 March is within --to. An entry without a date
    // is dropped once a date limit is given. Users match by exact case but without the spaces
    // around them. A cost that cannot be read sorts last, and equal users keep the log's order,
    // also when the order is reversed.
    const struct {
        std::vector<std::string> args;
        std::vector<int> lines;  // of the whole CSV, in order
        int status = 3;
    } cases[] = {
        {{"--from=2003-03-01", "--to=2003-03-31"}, {0, 1}},
        {{"--from=2003-03-01"}, {0, 1, 2}},
        {{"--to=2003-02-28"}, {3}},
        {{"--user=Mario Rossi"}, {0, 1}},
        {{"--user=Luca", "--user=mario rossi"}, {2, 3, 4}},
        {{"--user=Nessuno"}, {}},
        {{"--sort=durata"}, {1, 2, 0, 3, 4}},
        {{"--sort=durata,desc"}, {4, 3, 0, 2, 1}},
        {{"--sort=data"}, {3, 0, 1, 2, 4}},
        {{"--sort=costo"}, {0, 2, 3, 4, 1}},
        {{"--sort=utente", "--user=Luca"}, {2, 4}},
        // Users that differ only in case are left out: languages order them differently.
        {{"--sort=utente,desc", "--user=Luca", "--user=Mario Rossi"}, {0, 1, 2, 4}},
        // The period's load and its cost total as always: the undated entry kept, "abc" not in the period.
        {{"--period=month", "--user=Luca"}, {4}, 0},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--csv"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = runProgram(folder.path(), args);
        // The expected lines are those of the full report, so a filter or a sort may choose and
        // move lines but not change a character in them.
        std::vector<std::string> expected;
        for (const int i : c.lines) expected.push_back(lines[static_cast<std::size_t>(i)]);
        EXPECT_EQ(csvLines(run.out), expected) << c.args[0];
        // The header has to be there even when the filter keeps nothing, as for the user Nessuno.
        const std::string header = all.out.substr(0, all.out.find("\r\n") + 2);
        EXPECT_EQ(run.out.substr(0, header.size()), header) << c.args[0];
        EXPECT_EQ(run.status, c.status) << c.args[0];
    }
}

TEST_F(CommandLine, JsonLinesTakeTheFilterAndTheOrderToo) {
    writeLog(folder.log());
    // The limit drops the entry of 9999, and the sort turns the other two round: the log has 125.5
    // before 60.
    const Outcome run = runProgram(folder.path(), {"--json", "--to=2000-12-31", "--sort=durata"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_NE(lines[0].find("\"durata\":60,"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"durata\":125.5,"), std::string::npos) << lines[1];
}

TEST_F(CommandLine, TheSummaryOfAFilterTotalsTheRowsTheFilterKeeps) {
    if (!runsIn("it_IT.UTF-8")) GTEST_SKIP() << notRunIn("it_IT.UTF-8");
    writeLog(folder.log());
    const std::string bom(report::utf8ByteOrderMark);
    // The totals are of the two entries that remain: 125.5 + 60 is 185.5 seconds, or 0:3:5,5, and
    // 1.5 + 2.25 is 3.75, with a mean of 1,875. A total taken before the filter would still hold
    // the third.
    const Outcome run =
        runProgram(folder.path(), {"--summary=user", "--from=1990-01-01", "--to=2000-12-31"}, "it_IT.UTF-8");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, bom + "Utente;" + summaryColumns + "Mario Rossi;1;0:2:5,5;1,5;1,5;0\r\n" +
                           "\"Nicol\xC3\xB2; \"\"N\"\"\";1;0:1:0;2,25;2,25;0\r\nTotale;2;0:3:5,5;3,75;1,875;0\r\n");
    // The user's one entry is of 9999 and the limit is in 2000, so nothing is left. That is no
    // error: the total is written with zeros, and the mean stays empty because there is no cost to
    // divide by.
    const Outcome none =
        runProgram(folder.path(), {"--summary=month", "--user=futuro", "--to=2000-01-01"}, "it_IT.UTF-8");
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, bom + "Mese;" + summaryColumns + "Totale;0;0:0:0;0;;0\r\n");
}

TEST_F(CommandLine, AWrongFilterOrSortIsAUsageErrorNamingItsOption) {
    writeLog(folder.log());
    const auto before = snapshot(folder.path());
    // The date 2003-02-30 has the right form but is no day of the calendar, and 31/03/2003 is a
    // day in the wrong form; both are refused. A user of spaces alone counts as empty, even after
    // a good one. Limits in the wrong order are an error and not an empty report.
    const struct {
        std::vector<std::string> args;
        std::string first;  // the first line on standard error
    } cases[] = {
        {{"--csv", "--from=2003-02-30"}, "registro-viewer: data non valida per --from (AAAA-MM-GG): 2003-02-30"},
        {{"--csv", "--to=31/03/2003"}, "registro-viewer: data non valida per --to (AAAA-MM-GG): 31/03/2003"},
        {{"--summary=month", "--from=2003-04-01", "--to=2003-03-31"},
         "registro-viewer: la data di --from (2003-04-01) viene dopo quella di --to (2003-03-31)"},
        {{"--csv", "--user="}, "registro-viewer: utente vuoto per --user"},
        {{"--csv", "--user=Luca", "--user=  "}, "registro-viewer: utente vuoto per --user"},
        {{"--csv", "--sort=nome"}, "registro-viewer: ordine non valido per --sort: nome"},
        {{"--csv", "--sort=data,su"}, "registro-viewer: ordine non valido per --sort: data,su"},
        {{"--csv", "--sort=data", "--sort=ora"}, "registro-viewer: --sort data più volte"},
        {{"--csv", "--from=2003-01-01", "--from=2003-02-01"}, "registro-viewer: --from data più volte"},
        {{"--summary=user", "--sort=data"}, "registro-viewer: --sort vale solo con --csv"},
        {{"--from=2003-01-01"}, "registro-viewer: --from vale solo con --csv o --summary"},
        {{"--user=Luca", "Registro.dat"}, "registro-viewer: --user vale solo con --csv o --summary"},
    };
    for (const auto& c : cases) {
        const Outcome run = runProgram(folder.path(), c.args);
        EXPECT_EQ(run.status, 2) << c.first;
        EXPECT_EQ(run.out, "") << c.first;
        // Checks the first line, which has to name the option at fault so that the user knows what
        // to correct.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.first);
    }
    // The help has to give the form each of these options expects, including the part that
    // reverses the order.
    const Outcome help = runProgram(folder.path(), {"--help"});
    for (const char* word :
         {"--from=AAAA-MM-GG", "--to=AAAA-MM-GG", "--user=NOME", "--sort=data|ora|durata|costo|utente[,desc]"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    EXPECT_EQ(snapshot(folder.path()), before);
}

}  // namespace
}  // namespace callog
