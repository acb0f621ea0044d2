// Open, Read slot and Close on the log, the walk over its slots, and `contacollegamenti`.

#include "logfile/logfile.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/errorcode.h"
#include "platform/services.h"

namespace callog {

std::optional<platform::FileNumber> openLog(std::u16string_view path) {
    return platform::openFile(path, platform::logCreatedWhenMissing());
}

namespace {

std::uint64_t slotOffset(long k) { return static_cast<std::uint64_t>(k - 1) * slotSize; }

// The slot at the front of `view`: in place when all its bytes are there,
// otherwise copied into `scratch` with zeros for the bytes the file lacks.
SlotRead frontSlot(const platform::ViewResult& view, SlotBytes& scratch, const std::byte*& slot) {
    if (!view.ok) return SlotRead::failed;
    if (view.bytes.size() >= slotSize) {
        slot = view.bytes.data();
        return SlotRead::ok;
    }
    std::copy(view.bytes.begin(), view.bytes.end(), scratch.begin());
    std::fill(scratch.begin() + static_cast<std::ptrdiff_t>(view.bytes.size()), scratch.end(), std::byte{0});
    slot = scratch.data();
    return view.bytes.empty() ? SlotRead::pastEnd : SlotRead::ok;
}

}  // namespace

SlotRead viewSlot(platform::FileNumber file, long k, SlotBytes& scratch, const std::byte*& slot) {
    if (k < 1) return SlotRead::failed;
    return frontSlot(platform::viewAt(file, slotOffset(k), slotSize), scratch, slot);
}

SlotRead readSlot(platform::FileNumber file, long k, collegamento& out) {
    SlotBytes scratch;
    const std::byte* slot = nullptr;
    const SlotRead read = viewSlot(file, k, scratch, slot);
    if (read == SlotRead::failed) return read;
    if (!decodeSlot(std::span<const std::byte, slotSize>(slot, slotSize), out)) return SlotRead::failed;
    return read;
}

SlotWalk::SlotWalk(platform::FileNumber file, long first) : file_(file), k_(first) {}

SlotRead SlotWalk::viewNext(const std::byte*& slot) {
    const long k = k_++;
    window_ = {};
    if (k < 1) return SlotRead::failed;
    // As many whole slots as the file's buffer holds.
    constexpr std::size_t wanted = platform::fileBufferSize / slotSize * slotSize;
    const auto view = platform::viewAt(file_, slotOffset(k), wanted);
    const SlotRead read = frontSlot(view, scratch_, slot);
    if (view.ok && view.bytes.size() >= slotSize) {
        window_ = view.bytes.subspan(slotSize);
        epoch_ = platform::viewEpoch();
    }
    return read;
}

std::optional<std::size_t> readSlots(platform::FileNumber file, long first, std::span<std::byte> into) {
    if (first < 1) return std::nullopt;
    // Straight into `into`, however few bytes are left: never through the
    // file's buffer and a copy out of it.
    const platform::ReadResult read = platform::readUnbuffered(file, slotOffset(first), into);
    if (!read.ok) return std::nullopt;
    return read.filled;
}

namespace detail {

bool dateSlots(std::span<const std::byte> bytes, double* dates) {
    SlotFields fields;
    for (std::size_t at = 0; at + slotSize <= bytes.size(); at += slotSize) {
        if (!decodeSlotFields(std::span<const std::byte, slotSize>(bytes.data() + at, slotSize), fields)) return false;
        dates[at / slotSize] = fields.data;
    }
    return true;
}

namespace {

// What the thread beside made of the parts of `keep`, and their slots' dates.
struct PartsRead {
    std::vector<KeptReadsBeside::Part> parts;
    std::vector<double> dates;  // one a slot of `keep`

    void reset(std::size_t count, std::size_t slots) {
        parts.assign(count, KeptReadsBeside::Part::unread);
        dates.resize(slots);
    }
    // Part `k` of `keep` read whole: its dates too, where every slot decodes.
    void read(std::size_t k, std::size_t from, std::span<const std::byte> bytes) {
        parts[k] = dateSlots(bytes, dates.data() + from / slotSize) ? KeptReadsBeside::Part::dated
                                                                    : KeptReadsBeside::Part::read;
    }
};

// The parts read ahead (startAhead): of the walk that takes them, or of none.
PartsRead& partsAhead() {
    static PartsRead* const parts = new PartsRead;  // written by the thread beside as the program may end
    return *parts;
}

}  // namespace

struct KeptReadsBeside::Shared {
    Shared(platform::SideReader&& r, long count) : reader(std::move(r)), claims(count) {}
    platform::SideReader reader;
    platform::PartClaims claims;
    PartsRead read;
    std::atomic<bool> stop{false};
    std::atomic<bool> began{false};
    std::optional<platform::BesideWaiter> waiter;
};

void KeptReadsBeside::startAhead(std::u16string_view path, long first, std::span<std::byte> keep, std::size_t part) {
    const std::size_t count = (keep.size() + part - 1) / part;
    PartsRead& ahead = partsAhead();
    platform::waitReadInto();
    ahead.reset(count, keep.size() / slotSize);
    platform::startReadInto(path, slotOffset(first), keep, [&ahead, part](std::span<const std::byte> bytes) {
        for (std::size_t k = 0; (k + 1) * part <= bytes.size(); ++k)
            ahead.read(k, k * part, bytes.subspan(k * part, part));
    });
}

KeptReadsBeside::KeptReadsBeside(platform::FileNumber file, long first, std::span<std::byte> keep, std::size_t part)
    : part_(part) {
    const long count = static_cast<long>((keep.size() + part - 1) / part);
    if (count < 2 || first < 1) return;
    ahead_ = platform::takeReadInto(file, slotOffset(first), keep);
    if (ahead_) return;
    std::optional<platform::SideReader> reader = platform::sideReader(file);
    if (!reader) return;
    shared_ = std::make_unique<Shared>(std::move(*reader), count);
    Shared& s = *shared_;
    s.read.reset(static_cast<std::size_t>(count), keep.size() / slotSize);
    s.waiter.emplace(platform::startBeside([&s, keep, first, part] {
        while (!s.stop.load(std::memory_order_relaxed)) {
            const std::optional<long> p = s.claims.fromBack();
            if (!p) break;
            const auto k = static_cast<std::size_t>(*p);
            const std::size_t from = k * part;
            const std::span<std::byte> bytes = keep.subspan(from, std::min(part, keep.size() - from));
            const std::uint64_t offset = (static_cast<std::uint64_t>(first) - 1 + from / slotSize) * slotSize;
            if (s.reader.read(offset, bytes) == bytes.size()) s.read.read(k, from, bytes);
            s.began.store(true, std::memory_order_release);
        }
        s.began.store(true, std::memory_order_release);
    }));
    if (!s.waiter->started()) {
        s.waiter.reset();
        shared_.reset();
        return;
    }
    if (platform::detail::besideBeginsFirst)
        while (!s.began.load(std::memory_order_acquire)) std::this_thread::yield();
}

KeptReadsBeside::~KeptReadsBeside() { stop(); }

bool KeptReadsBeside::front(long p) {
    if (ahead_) return (static_cast<std::size_t>(p) + 1) * part_ > *ahead_;
    if (!shared_) return true;
    const std::optional<long> taken = shared_->claims.fromFront();
    return taken && *taken == p;
}

void KeptReadsBeside::stop() {
    if (!shared_) return;
    shared_->stop.store(true, std::memory_order_relaxed);
    shared_->waiter->wait();
}

KeptReadsBeside::Part KeptReadsBeside::part(long p) {
    // Not where the file was closed meanwhile: the walk alone would not read those parts either.
    const PartsRead* read = ahead_                                                              ? &partsAhead()
                            : shared_ && shared_->waiter->wait() && shared_->reader.stillOpen() ? &shared_->read
                                                                                                : nullptr;
    if (read == nullptr || p < 0 || static_cast<std::size_t>(p) >= read->parts.size()) return Part::unread;
    if (ahead_ && (static_cast<std::size_t>(p) + 1) * part_ > *ahead_) return Part::unread;
    return read->parts[static_cast<std::size_t>(p)];
}

const double* KeptReadsBeside::dates(long p) const {
    const PartsRead& read = ahead_ ? partsAhead() : shared_->read;
    return read.dates.data() + static_cast<std::size_t>(p) * part_ / slotSize;
}

}  // namespace detail

bool closeLog(platform::FileNumber file) { return platform::closeFile(file); }

namespace {

// The header slot's count of an open log, which it closes; 0 when the slot
// cannot be read or the close fails.
std::int16_t countAndClose(platform::FileNumber file) {
    // The header slot's bytes alone, not a whole buffer of the file for them:
    // one read of 340 bytes.
    SlotBytes bytes;
    const platform::ReadResult got = platform::readUnbuffered(file, 0, bytes);
    collegamento header;
    const bool read = got.ok && decodeSlot(bytes, header);
    if (!read) codiceerrore = errors::badRecord;
    const bool closed = closeLog(file);
    if (!closed) codiceerrore = errors::badFileNumber;
    return read && closed ? header.numero : std::int16_t{0};
}

}  // namespace

std::int16_t contacollegamenti(const std::u16string& path) {
    codiceerrore = 0;
    const auto file = openLog(path);
    if (!file) {
        codiceerrore = errors::pathNotFound;
        platform::services().messageBox(u"Copiare il file Registro.dat, nella radice del disco C:", u"Attenzione!");
        platform::services().endProgram();
        return 0;
    }
    return countAndClose(*file);
}

std::optional<std::int16_t> readEntryCount(const std::u16string& path) {
    codiceerrore = 0;
    const auto file = openLog(path);
    if (!file) {
        codiceerrore = errors::pathNotFound;
        return std::nullopt;
    }
    return countAndClose(*file);
}

}  // namespace callog
