#pragma once
// What the tests that run the program share: the outcome of a run, a file's
// bytes, and on Windows the program beside the test, the files a started
// program writes its streams into, and the run itself.

#include <filesystem>
#include <optional>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace callog::testing {

// What a run of the program gave: its exit status (-1: it did not run) and
// what it wrote on its standard output and error.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// The bytes of the file at `path`; empty where it cannot be read.
std::string slurp(const std::filesystem::path& path);

#ifdef _WIN32
// `relative`, a path from the running test's folder in the build tree, from
// wherever the tree lies.
std::filesystem::path besideThisTest(const std::filesystem::path& relative);

// A file that a started program inherits as a standard stream: the file at
// `path` made anew, or opened when `exists`.
HANDLE inheritedStream(const std::filesystem::path& path, bool exists = false);

// Runs `commandLine` in `folder` without a window or a standard input, its
// standard output and error on `out` and `err` (which it closes), with the
// variables of `environment` (a block of UTF-16 ones; null: this program's).
// A run that lasts `timeout` milliseconds is ended with status 142. Its exit
// status; nothing where it could not be started.
std::optional<int> runProcess(std::wstring commandLine, const std::filesystem::path& folder, HANDLE out, HANDLE err,
                              wchar_t* environment, DWORD timeout);
#endif

}  // namespace callog::testing
