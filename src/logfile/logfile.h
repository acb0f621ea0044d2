#pragma once
// Open, Read slot and Close on the call log, and the entry count reader.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "logfile/collegamento.h"
#include "platform/beside.h"
#include "platform/errorcode.h"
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
    SlotRead next(const std::byte*& slot) {
        if (window_.size() >= slotSize && epoch_ == platform::viewEpoch()) {
            ++k_;
            slot = window_.data();
            window_ = window_.subspan(slotSize);
            return SlotRead::ok;
        }
        return viewNext(slot);
    }

    // The slots from the next one on that lie whole in the bytes viewed last,
    // while that view lasts: how many, from `viewed()` on. A caller may take
    // them from there and skip them instead of asking next for each.
    std::size_t wholeSlotsViewed() const { return epoch_ == platform::viewEpoch() ? window_.size() / slotSize : 0; }
    const std::byte* viewed() const { return window_.data(); }
    void skip(std::size_t count) {
        k_ += static_cast<long>(count);
        window_ = window_.subspan(count * slotSize);
    }

private:
    SlotRead viewNext(const std::byte*& slot);

    platform::FileNumber file_;
    long k_;                             // the next slot
    std::span<const std::byte> window_;  // the file's bytes from slot k_ on, as last viewed
    std::uint64_t epoch_ = 0;            // platform::viewEpoch() when window_ was viewed
    SlotBytes scratch_;
};

// The one walk over a range of slots that the loader and the totals share.
// Calls visit(fields) with the SlotFields of every slot first..last that lies
// within the file (a slot the file ends inside reads as zeros after its end)
// and decodes, in slot order, until visit returns false. A slot wholly past
// the end of the file is passed over; one that cannot be read or decoded
// leaves errors::badRecord in `codiceerrore` and is passed over. Returns false
// when visit stopped the walk.
//
// The slots are viewed in the file's buffer, a buffer at a time, and their
// bytes last until the next read of the file; with `keep` (of exactly
// (last - first + 1) slots) they are read into it, a buffer's worth at a time,
// and stay there; when such a read fails, the slot it began with counts as
// unreadable and the reading goes on from the next one. `whole`, when given,
// receives how many bytes of `keep`, from its start, came from the file
// before its end or the first read that failed.
template <typename Visit>
bool forEachSlot(platform::FileNumber file, long first, long last, Visit&& visit, std::span<std::byte> keep,
                 std::size_t* whole = nullptr);

// forEachSlot into `keep` for a visit that needs of a slot only where it
// lies and its `data`: for the parts whose slots' dates the thread beside
// read (every slot of them decoding), dated(slot, data) is called for each
// slot in order instead of visit; false from it stops the walk as from visit.
template <typename Visit, typename Dated>
bool forEachSlotDated(platform::FileNumber file, long first, long last, Visit&& visit, std::span<std::byte> keep,
                      std::size_t* whole, Dated&& dated);
// forEachSlot in the file's buffer alone: the walk a caller without kept
// bytes takes, with no other walk in its code (whose call would make the
// compiler keep the visitor's state in memory).
template <typename Visit>
bool forEachSlot(platform::FileNumber file, long first, long last, Visit&& visit);

// Reads slots first.. into `into` (whole slots) at once, never through the
// file's buffer (readUnbuffered), however few; the bytes the file lacks read
// as zeros. The number of bytes that came from the file, or nothing for an
// input/output error.
std::optional<std::size_t> readSlots(platform::FileNumber file, long first, std::span<std::byte> into);

namespace detail {

// The `data` of every slot of `bytes` (whole slots) into `dates`; false when
// a slot does not decode.
bool dateSlots(std::span<const std::byte> bytes, double* dates);

// The parts of a walk into kept bytes that the thread beside reads from the
// end while the walk reads from the start (the system's copy into storage
// larger than the processor's caches is most of such a walk's time), and the
// date of each of their slots: a walk that needs no more of a slot takes it
// from there, without reading the slots that the other processor's cache
// holds. The parts that were read ahead into `keep` (platform::takeReadInto,
// with startLoadAhead's dates) are taken alike.
class KeptReadsBeside {
public:
    // Parts of `part` bytes of `keep`, which holds slots first.. of `file`.
    // Nothing is read beside for fewer than two parts, or a file that has no
    // side reader.
    KeptReadsBeside(platform::FileNumber file, long first, std::span<std::byte> keep, std::size_t part);
    // Waits for the reading beside to end.
    ~KeptReadsBeside();
    KeptReadsBeside(const KeptReadsBeside&) = delete;
    KeptReadsBeside& operator=(const KeptReadsBeside&) = delete;

    // Whether the walk is to read part `p` itself, the next part from the
    // start: false once the thread beside took it.
    bool front(long p);
    // Stops the reading beside and waits for it to end.
    void stop();
    // Once front gave false: what the thread beside made of part `p` (which
    // waits for its reading to end): nothing, the part read whole, or read
    // whole and the dates of its slots read (dated).
    enum class Part : std::uint8_t { unread, read, dated };
    Part part(long p);
    // The dates of the slots of a part `dated`, in order.
    const double* dates(long p) const;

    // Starts reading slots from `first` of the log at `path` into `keep` ahead
    // of the walk, with their dates (platform::startReadInto).
    static void startAhead(std::u16string_view path, long first, std::span<std::byte> keep, std::size_t part);

    // For tests: how many parts the last walk took as read beside.
    static inline long partsTaken = 0;

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
    std::size_t part_ = 0;
    // The bytes of `keep` from its start read ahead for this walk
    // (platform::takeReadInto): the parts within them are taken as read.
    std::optional<std::size_t> ahead_;
};

// The size of a part of a walk into kept bytes: a buffer's worth of slots, a
// whole number of 16 slots (5,440 bytes), so that every part starts on a
// 64-byte boundary of `keep`, as platform::ReadBuffer does.
inline constexpr std::size_t keptPart =
    (platform::fileBufferSize + 16 * slotSize - 1) / (16 * slotSize) * (16 * slotSize);

// forEachSlot into `keep`: visitSlot(slot, number) for every slot the file
// holds; `whole` as forEachSlot gives it.
template <typename VisitSlot, typename Dated = std::nullptr_t>
bool walkKept(platform::FileNumber file, long first, std::span<std::byte> keep, VisitSlot& visitSlot,
              std::size_t& whole, Dated dated = nullptr) {
    // A part at a time, each visited while its bytes are fresh in the processor's caches.
    constexpr std::size_t part = keptPart;
    std::size_t from = 0;
    bool failed = false;
    whole = 0;
    enum class Step { next, stopped, ended };
    auto visitPart = [&](std::span<std::byte> bytes, std::size_t filled) {
        const long number = first + static_cast<long>(from / slotSize);
        if (!failed) whole = from + filled;
        for (std::size_t at = 0; at < filled && at + slotSize <= bytes.size(); at += slotSize)
            if (!visitSlot(bytes.data() + at, number + static_cast<long>(at / slotSize))) return Step::stopped;
        if (filled < bytes.size()) return Step::ended;  // the end of the file
        from += bytes.size();
        return Step::next;
    };
    auto readPart = [&] {
        const std::span<std::byte> bytes = keep.subspan(from, std::min(part, keep.size() - from));
        const std::optional<std::size_t> filled = readSlots(file, first + static_cast<long>(from / slotSize), bytes);
        if (!filled) {
            // As the walk in the file's buffer: the slot the read began with is
            // unreadable, and the next one is read again.
            codiceerrore = errors::badRecord;
            failed = true;
            from += slotSize;
            return Step::next;
        }
        return visitPart(bytes, *filled);
    };

    KeptReadsBeside::partsTaken = 0;
    KeptReadsBeside beside(file, first, keep, part);
    // The parts as the thread beside cut them, while none failed.
    while (!failed && from < keep.size()) {
        const long p = static_cast<long>(from / part);
        if (!beside.front(p)) {
            const KeptReadsBeside::Part got = beside.part(p);
            if (got == KeptReadsBeside::Part::unread) break;
            ++KeptReadsBeside::partsTaken;
            const std::size_t size = std::min(part, keep.size() - from);
            if constexpr (!std::is_same_v<Dated, std::nullptr_t>) {
                if (got == KeptReadsBeside::Part::dated) {
                    // As the visit of the part would: every slot of it decodes.
                    const double* dates = beside.dates(p);
                    whole = from + size;
                    for (std::size_t at = 0; at < size; at += slotSize)
                        if (!dated(keep.data() + from + at, dates[at / slotSize])) return false;
                    from += size;
                    continue;
                }
            }
            const Step step = visitPart(keep.subspan(from, size), size);
            if (step != Step::next) return step == Step::ended;
            continue;
        }
        const Step step = readPart();
        if (step != Step::next) return step == Step::ended;
    }
    beside.stop();
    // What is left after a part that failed or that the thread beside did not read whole.
    while (from < keep.size()) {
        const Step step = readPart();
        if (step != Step::next) return step == Step::ended;
    }
    return true;
}

// forEachSlot in the file's buffer.
template <typename VisitSlot>
bool walkViewed(platform::FileNumber file, long first, long last, VisitSlot& visitSlot) {
    SlotWalk walk(file, first);
    long k = first;
    while (k <= last) {
        // The slots that the file's buffer holds whole from slot k on, visited
        // in a loop of their own, whose state stays in registers; a read or a
        // close of a file by the visitor ends the run, and the walk views the
        // file again.
        const std::size_t run = std::min(walk.wholeSlotsViewed(), static_cast<std::size_t>(last - k + 1));
        if (run > 0) {
            const std::byte* bytes = walk.viewed();
            const std::uint64_t epoch = platform::viewEpoch();
            std::size_t i = 0;
            bool goOn = true;
            while (goOn && i < run) {
                goOn = visitSlot(bytes + i * slotSize, k + static_cast<long>(i));
                ++i;
                if (platform::viewEpoch() != epoch) break;
            }
            walk.skip(i);
            k += static_cast<long>(i);
            if (!goOn) return false;
            continue;
        }
        // A slot that does not lie whole in the buffer: viewed anew, or read
        // with zeros for what the file lacks.
        const std::byte* slot = nullptr;
        const SlotRead read = walk.next(slot);
        const long number = k++;
        if (read == SlotRead::pastEnd) continue;
        if (read == SlotRead::failed) {
            codiceerrore = errors::badRecord;
            continue;
        }
        if (!visitSlot(slot, number)) return false;
    }
    return true;
}

}  // namespace detail

namespace detail {

// The visitor of a walk's slots: visit(fields) with the SlotFields of a slot
// that decodes, errors::badRecord for one that does not.
template <typename Visit>
auto fieldsOf(Visit& visit, SlotFields& fields) {
    return [&visit, &fields](const std::byte* slot, long number) {
        if (!decodeSlotFields(std::span<const std::byte, slotSize>(slot, slotSize), fields)) {
            codiceerrore = errors::badRecord;
            return true;
        }
        fields.number = number;
        return visit(static_cast<const SlotFields&>(fields));
    };
}

}  // namespace detail

template <typename Visit>
bool forEachSlot(platform::FileNumber file, long first, long last, Visit&& visit) {
    SlotFields fields;
    auto visitSlot = detail::fieldsOf(visit, fields);
    if (last < first) return true;
    return detail::walkViewed(file, first, last, visitSlot);
}

namespace detail {

// forEachSlot into `keep`, with forEachSlotDated's `dated` where it is not nullptr.
template <typename Visit, typename Dated>
bool walkInto(platform::FileNumber file, long first, long last, Visit& visit, std::span<std::byte> keep,
              std::size_t* whole, Dated dated) {
    std::size_t read = 0;
    if (whole != nullptr) *whole = 0;
    if (keep.empty()) return forEachSlot(file, first, last, visit);
    SlotFields fields;
    auto visitSlot = fieldsOf(visit, fields);
    if (last < first) return true;
    const bool walked = walkKept(file, first, keep, visitSlot, read, dated);
    if (whole != nullptr) *whole = read;
    return walked;
}

}  // namespace detail

template <typename Visit>
bool forEachSlot(platform::FileNumber file, long first, long last, Visit&& visit, std::span<std::byte> keep,
                 std::size_t* whole) {
    return detail::walkInto(file, first, last, visit, keep, whole, nullptr);
}

template <typename Visit, typename Dated>
bool forEachSlotDated(platform::FileNumber file, long first, long last, Visit&& visit, std::span<std::byte> keep,
                      std::size_t* whole, Dated&& dated) {
    return detail::walkInto(file, first, last, visit, keep, whole, std::ref(dated));
}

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
