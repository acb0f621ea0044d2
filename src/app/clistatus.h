#pragma once
// The program's exit statuses, each saying what became of the output.

namespace callog::app {

// Exit statuses of the program. A start that cannot open the log ends with 1
// as well, through the services' end of the program.
// Each says what became of the output.
namespace status {
inline constexpr int done = 0;         // written whole
inline constexpr int writeFailed = 1;  // standard output could not be written: the output is not whole
inline constexpr int usage = 2;        // nothing written: a wrong command line, a log that cannot be read,
                                       // or a standard output that is the log
inline constexpr int damaged = 3;      // written whole, of a log the viewer would take for damaged
inline constexpr int readFailed = 4;   // written, but a read of the log failed: the output is not the log's
inline constexpr int outOfMemory = 5;  // memory ran out: the output stops short
}  // namespace status

}  // namespace callog::app
