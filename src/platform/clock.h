#pragma once

#include <chrono>

#include "platform/services.h"

namespace callog::platform {

// Today's local calendar date. Reads the time source on every call; the calendar
// conversion is redone only once the time has left the day it last worked out.
CivilDate systemToday();

// Where systemToday reads the time: the system clock, unless a test installs
// a source of its own instants (the local time zone still applies).
using TimeSource = std::chrono::system_clock::time_point (*)();

// Installs `source` (nullptr: the system clock) and returns the one it
// replaces. The day worked out last is forgotten.
TimeSource installTimeSource(TimeSource source);

}  // namespace callog::platform
