#pragma once
// The walk over the entry slots that both totals share.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "logfile/logfile.h"
#include "platform/beside.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/oledate.h"
#include "platform/readbuffer.h"
#include "table/periodo.h"

namespace callog::detail {

// The last entry slot: numcollegamenti + 1, or 1 (no entry slot at all) when
// that bound does not fit 16 bits.
long lastEntrySlot();

// Calls add(entry) with the SlotFields of every entry slot of `file` that the
// walk over the log gives and that belongs to period `mode` in the totals'
// form of the rule, in slot order, until add returns false. Returns false
// when add stopped the walk.
template <typename Add>
bool forEachEntry(platform::FileNumber file, std::int16_t mode, Add&& add);

// forEachEntry over entry slots first..last alone.
template <typename Add>
bool forEachEntryIn(platform::FileNumber file, std::int16_t mode, long first, long last, Add&& add) {
    platform::CivilDays days;
    const bool everyEntry = mode != modes::recenti;  // as totalAdds has it, without a call for every entry
    return forEachSlot(file, first, last, [&](const SlotFields& entry) {
        return !(everyEntry || totalAdds(mode, entry.data, days)) || add(entry);
    });
}

template <typename Add>
bool forEachEntry(platform::FileNumber file, std::int16_t mode, Add&& add) {
    return forEachEntryIn(file, mode, 2, lastEntrySlot(), add);
}

// ---- a walk shared with the thread beside

// The entry slots of a part of a shared walk: a file buffer's worth.
inline constexpr long slotsPerPart = static_cast<long>(platform::fileBufferSize / slotSize);

// What the thread beside made of one part of a walk: `done` when it worked
// the whole part out, so that its result stands for the part's entries. The
// result is cleared before the part is worked out.
template <typename Result>
struct SidePart {
    bool done = false;
    Result result;
};

// The storage of a shared walk's parts, kept from walk to walk.
template <typename Result>
using SideParts = std::vector<SidePart<Result>>;

namespace beside {

// The buffer the thread beside reads its parts into.
platform::ReadBuffer& partBuffer();

// For tests: how many parts the last shared walk took from the thread beside.
inline long partsTakenBeside = 0;

// The parts the thread beside takes: each read whole from the system, its
// entries worked out with sideAdd(entry, result) until that fails (false:
// an entry it leaves to the caller).
template <typename Result, typename SideAdd>
void walkParts(const platform::SideReader& reader, long first, long last, std::int16_t mode,
               const platform::CivilDate& today, platform::PartClaims& claims, SideParts<Result>& parts,
               const std::atomic<bool>& stop, std::atomic<bool>& began, SideAdd& sideAdd) {
    platform::ReadBuffer& bytes = partBuffer();
    bytes.resize(static_cast<std::size_t>(slotsPerPart) * slotSize);
    platform::CivilDays days;
    const bool everyEntry = mode != modes::recenti;
    while (!stop.load(std::memory_order_relaxed)) {
        const std::optional<long> p = claims.fromBack();
        if (!p) break;
        SidePart<Result>& part = parts[static_cast<std::size_t>(*p)];
        part.result.clear();
        const long from = first + *p * slotsPerPart;
        const long to = std::min(last, from + slotsPerPart - 1);
        const std::size_t size = static_cast<std::size_t>(to - from + 1) * slotSize;
        const std::optional<std::size_t> got =
            reader.read(static_cast<std::uint64_t>(from - 1) * slotSize, bytes.span().first(size));
        // A part the file does not hold whole (its end, a slot still being
        // written) or that cannot be read is the caller's to walk.
        if (got != size) {
            began.store(true, std::memory_order_release);
            continue;
        }
        bool done = true;
        SlotFields entry;
        for (std::size_t at = 0; done && at < size; at += slotSize) {
            if (!decodeSlotFields(std::span<const std::byte, slotSize>(bytes.data() + at, slotSize), entry)) {
                done = false;
            } else if (everyEntry || totalAddsOn(today, entry.data, days)) {
                done = sideAdd(static_cast<const SlotFields&>(entry), part.result);
            }
        }
        part.done = done;
        began.store(true, std::memory_order_release);
    }
    began.store(true, std::memory_order_release);
}

}  // namespace beside

// forEachEntry, its work shared with the thread beside where it can be: the
// thread beside works parts out from the end of the log with sideAdd(entry,
// result) while this one walks from the start with add; then, in the log's
// order, each part the other worked out whole is taken with combine(result)
// and every other one walked with add here. combine gives false to stop the
// walk as add does, nothing to have the part walked with add instead.
//
// So add sees exactly the entries, in the order, that forEachEntry gives it,
// except those of the parts taken whole: sideAdd must accept an entry only
// where combine then does what add would have done with it. The parts worked
// out beside are read from the same opened file, each whole, and use today's
// date as read once before the walk: they are taken only when it still reads
// the same after it.
template <typename Result, typename SideAdd, typename Add, typename Combine>
bool forEachEntryBeside(platform::FileNumber file, std::int16_t mode, SideParts<Result>& parts, SideAdd sideAdd,
                        Add&& add, Combine&& combine) {
    constexpr long first = 2;
    const long last = lastEntrySlot();
    const long count = last < first ? 0 : (last - first + slotsPerPart) / slotsPerPart;
    std::optional<platform::SideReader> reader = count >= 2 ? platform::sideReader(file) : std::nullopt;
    if (!reader) return forEachEntry(file, mode, add);

    const platform::CivilDate today =
        mode == modes::recenti ? platform::detail::servicesTodayKept() : platform::CivilDate{};
    parts.resize(static_cast<std::size_t>(count));  // their results' storage kept from walk to walk
    for (SidePart<Result>& part : parts) part.done = false;
    platform::PartClaims claims(count);
    std::atomic<bool> stop{false};
    std::atomic<bool> began{false};
    platform::BesideWaiter waiter(platform::startBeside([&, last, mode, today] {
        beside::walkParts(*reader, first, last, mode, today, claims, parts, stop, began, sideAdd);
    }));
    beside::partsTakenBeside = 0;
    if (platform::detail::besideBeginsFirst && waiter.started())
        while (!began.load(std::memory_order_acquire)) std::this_thread::yield();
    auto walkPart = [&](long p) {
        const long from = first + p * slotsPerPart;
        return forEachEntryIn(file, mode, from, std::min(last, from + slotsPerPart - 1), add);
    };
    while (const std::optional<long> p = claims.fromFront()) {
        if (!walkPart(*p)) {
            stop.store(true, std::memory_order_relaxed);
            return false;
        }
    }
    const bool ran = waiter.wait();
    // Not where the file was closed meanwhile (a walk inside a message box of
    // this one): the walk alone would not read those parts either.
    const bool taken =
        ran && reader->stillOpen() && (mode != modes::recenti || platform::detail::servicesTodayKept() == today);
    for (long p = claims.front(); p < count; ++p) {
        SidePart<Result>& part = parts[static_cast<std::size_t>(p)];
        std::optional<bool> goOn;
        if (taken && part.done) {
            goOn = combine(part.result);
            if (goOn) ++beside::partsTakenBeside;
        }
        if (!goOn) goOn = walkPart(p);
        if (!*goOn) return false;
    }
    return true;
}

// How long a cost walk waits for the file to hold a slot whole.
inline constexpr std::chrono::milliseconds unfinishedSlotPatience{500};
// How long it pauses between two reads of such a slot.
inline constexpr std::chrono::milliseconds unfinishedSlotPause{20};

// For the cost walks, before the damaged-log rule acts on an entry: the slot
// of an entry that the end of the file cut short when the walk read it (the
// logger may still be writing it), read again until the file holds it whole.
class UnfinishedSlots {
public:
    UnfinishedSlots(platform::FileNumber file, std::int16_t mode) : file_(file), mode_(mode) {}

    // The fields to take for `entry`, an entry of the period whose cost is
    // not a plain one: `entry` itself when its slot was read whole or its cost
    // converts without a message. Otherwise the slot is read again, pausing
    // between two reads, for up to unfinishedSlotPatience: as soon as the file
    // holds it whole, its fields as read then, or nothing when it is then no
    // entry of the period (or cannot be decoded); `entry` when the file never
    // held it whole, so that a file at rest is judged as it was read.
    const SlotFields* settle(const SlotFields& entry);

private:
    platform::FileNumber file_;
    std::int16_t mode_;
    SlotBytes bytes_{};
    SlotFields again_;
    platform::CivilDays days_;
};

}  // namespace callog::detail
