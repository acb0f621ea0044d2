#pragma once
// The one check every export (the viewer's CSV, the summary's CSV and PDF)
// makes before it writes a file.

#include <optional>

#include <QString>

namespace callog::ui {

// Why `file` may not be written: it is the log in use, under whatever name
// (its path spelled another way, a link to it, a hard link of it). Nothing
// when it may.
std::optional<QString> refusedExportTarget(const QString& file);

}  // namespace callog::ui
