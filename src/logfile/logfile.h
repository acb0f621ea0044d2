#pragma once
// Open, Read slot and Close on the call log, and the entry count reader.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "logfile/collegamento.h"
#include "platform/files.h"
#include "platform/logpath.h"

namespace callog {

// The path of the log in use (the fixed "c:Registro.dat" unless the command
// line named another file).
using platform::logPath;

// Opens the log for access by slots, creating it empty when it is missing
// and platform::logCreatedWhenMissing() allows it.
std::optional<platform::FileNumber> openLog(std::u16string_view path);

enum class SlotRead {
    ok,       // decoded; bytes past the end of the file read as zeros
    pastEnd,  // the slot lies wholly past the end of the file: a record of zeros
    failed,   // an input/output error or a slot that cannot be decoded
};

// Reads slot k (from 1) into `out`.
SlotRead readSlot(platform::FileNumber file, long k, collegamento& out);

// Reads the bytes of slot k (from 1) without decoding or copying them: ok,
// pastEnd (all zeros) or failed for an input/output error. `slot` then points
// at its 340 bytes: inside the file's buffer, or in `scratch` where the file
// ends within the slot or before it (the missing bytes read as zeros). They
// last until the next read of the file. readSlot is this followed by decodeSlot.
SlotRead viewSlot(platform::FileNumber file, long k, SlotBytes& scratch, const std::byte*& slot);

// Views the slots of a file one after another from slot `first`, a buffer at
// a time: the n-th call of next is viewSlot(file, first + n - 1, ...), without
// looking the file up for every slot. Reads and closes of files between two
// calls are allowed: the walk then views the file again.
class SlotWalk {
public:
    SlotWalk(platform::FileNumber file, long first);
    SlotRead next(const std::byte*& slot);

private:
    platform::FileNumber file_;
    long k_;                             // the next slot
    std::span<const std::byte> window_;  // the file's bytes from slot k_ on, as last viewed
    std::uint64_t epoch_ = 0;            // platform::viewEpoch() when window_ was viewed
    SlotBytes scratch_;
};

bool closeLog(platform::FileNumber file);

// The entry count from the header slot of the log at `path`, or 0 when that slot
// cannot be read. When the log can neither be opened nor created, shows
// "Copiare il file Registro.dat, nella radice del disco C:" and ends the program.
std::int16_t contacollegamenti(const std::u16string& path);

// The entry count as contacollegamenti reads it, for a reading while the
// program runs: nothing, with no message, when the log can neither be opened
// nor created. The program goes on.
std::optional<std::int16_t> readEntryCount(const std::u16string& path);

}  // namespace callog
