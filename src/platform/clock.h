#pragma once

#include "platform/services.h"

namespace callog::platform {

// Today's local calendar date. Reads the system clock on every call; the calendar
// conversion is redone only once the clock has left the day it last worked out.
CivilDate systemToday();

}  // namespace callog::platform
