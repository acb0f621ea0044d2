#pragma once
// Totals of the selected period, the conversion of cost texts and the
// damaged-log recovery. Each total opens the log, reads entry slots
// 2..numcollegamenti+1 and closes it again; nothing is kept between calls.

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace callog {

// The total duration of the entries of period `mode` (1 every entry, 3 the
// recent months) as "H:M:S". Sums in ten-thousandths of a second; a duration
// that does not fit, or a sum that would overflow, adds nothing. When the log
// cannot be opened shows "impossibile aprire il file: " + path and returns "0".
// Clears `codiceerrore` on entry.
std::u16string duratatotale(const std::u16string& path, std::int16_t mode);

// Converts a cost text written with "." or "," as separator, or none. Trims
// U+0020 from both ends of `text` in place. A text it cannot convert gives 0
// and a message; `codiceerrore` is left set when the comma form or the plain
// form fails, and is clear in every other case.
double convertinumero(std::u16string& text);

// The total cost of the entries of period `mode`. A cost that leaves
// `codiceerrore` set, or a sum beyond the range of a double, runs
// recuperoregistro() and gives 0. When the log cannot be opened shows
// "Impossibile aprire il file " + path and returns 0.
double costototale(const std::u16string& path, std::int16_t mode);

// The damaged-log recovery of the open log `log`, which was read: warns the
// user, closes every open file, sets the log aside under a name of its own (so
// that "c:Registro.dat" is free) and closes the viewer. Only the file that was
// read is set aside: when the path names another file by then, or the file
// changed size, it says so and moves nothing. When the log cannot be moved it
// says so.
void recuperoregistro(platform::FileNumber log);

}  // namespace callog
