#pragma once
// A realistic demo log: a few connections a day over the 14 months up to `today`.

#include <filesystem>

#include "platform/services.h"

namespace callog::demo {

// Writes the log at `path` and returns how many entries it holds. With
// `entries` >= 0, exactly that many entries spread evenly over the same months.
// Throws std::runtime_error when the file cannot be written.
long writeDemoLog(const std::filesystem::path& path, platform::CivilDate today, long entries = -1);

}  // namespace callog::demo
