// registro-viewer.com, the console command beside the windowed registro-viewer.exe. For
// "registro-viewer" the prompt runs it first (PATHEXT lists .COM before .EXE): it runs the
// program of the same name with the same arguments and standard streams, waits for it and ends
// with its exit status, so that "registro-viewer --csv > voci.csv" works as in any console
// program. A program that opens its windows is waited for only until it shows one (or until it
// ends at start, saying why on standard error).
#include <windows.h>

#include <string>

namespace {

HANDLE child = nullptr;

// Ctrl+C or Ctrl+Break at the prompt ends the program waited for, as it ends a console program.
BOOL WINAPI stopChild(DWORD) {
    if (child != nullptr) ::TerminateProcess(child, STATUS_CONTROL_C_EXIT);
    return TRUE;
}

std::wstring ownPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

// The command line after the program's name, as it was typed: the name ends at its closing
// quote, or at the first blank when it is not quoted.
std::wstring argumentsText(const wchar_t* line) {
    const wchar_t* at = line;
    if (*at == L'"') {
        ++at;
        while (*at != L'\0' && *at != L'"') ++at;
        if (*at == L'"') ++at;
    } else {
        while (*at != L'\0' && *at != L' ' && *at != L'\t') ++at;
    }
    while (*at == L' ' || *at == L'\t') ++at;
    return at;
}

// The standard stream as the program is to inherit it.
HANDLE inheritable(DWORD which) {
    const HANDLE own = ::GetStdHandle(which);
    if (own == nullptr || own == INVALID_HANDLE_VALUE) return own;
    HANDLE copy = nullptr;
    const HANDLE self = ::GetCurrentProcess();
    return ::DuplicateHandle(self, own, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS) ? copy : own;
}

// Whether the process shows a window: its start window, or the message that it cannot start.
bool showsAWindow(DWORD process) {
    struct Search {
        DWORD process;
        bool found;
    } search{process, false};
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            s->found = owner == s->process && ::IsWindowVisible(window);
            return !s->found;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void say(const std::wstring& text) {
    const HANDLE err = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    DWORD mode = 0;
    if (::GetConsoleMode(err, &mode)) {
        ::WriteConsoleW(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        return;
    }
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    ::WriteFile(err, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

int main() {
    std::wstring program = ownPath();
    const std::size_t dot = program.find_last_of(L".\\/");
    if (program.empty() || dot == std::wstring::npos || program[dot] != L'.') return 1;
    program.replace(dot, std::wstring::npos, L".exe");

    const wchar_t* line = ::GetCommandLineW();
    std::wstring commandLine = L"\"" + program + L"\"";
    if (const std::wstring rest = argumentsText(line); !rest.empty()) commandLine += L' ' + rest;

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    ::SetConsoleCtrlHandler(stopChild, TRUE);
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process)) {
        say(L"registro-viewer: impossibile avviare " + program + L"\r\n");
        return 1;
    }
    child = process.hProcess;
    ::CloseHandle(process.hThread);
    // Up to its end, or to its first window.
    while (::WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        if (showsAWindow(process.dwProcessId)) return 0;
    }
    DWORD status = 1;
    ::GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
