#pragma once
// What the command line says on the standard streams: whole texts, and one
// line for each trouble.

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <QString>

namespace callog::app {

// "registro-viewer", which every line on standard error starts with.
extern const QString programName;

// False when the text could not be written whole.
bool writeOut(std::FILE* stream, const QString& text);

// One line on standard error; what it quotes (a file's name, a cost text from
// the log, an option's value) may hold control characters, which are escaped.
void complain(const QString& line);

// A path of this system as the lines name it.
QString shownPath(const std::filesystem::path& path);

// The system's reason for an error, in Italian.
QString reasonOf(std::error_code error);

}  // namespace callog::app
