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

struct KeptReadsBeside::Shared {
    Shared(const platform::SideReader& r, long count)
        : reader(r), claims(count), parts(static_cast<std::size_t>(count)), picks(static_cast<std::size_t>(count)) {}
    platform::SideReader reader;
    platform::PartClaims claims;
    std::vector<Part> parts;                        // by part: what the thread beside made of it
    std::vector<std::vector<std::uint32_t>> picks;  // by part: the places of the slots picked
    std::atomic<bool> stop{false};
    std::atomic<bool> began{false};
    std::optional<platform::BesideWaiter> waiter;
};

KeptReadsBeside::KeptReadsBeside(platform::FileNumber file, long first, std::span<std::byte> keep, std::size_t part,
                                 PickRule rule) {
    const long count = static_cast<long>((keep.size() + part - 1) / part);
    if (count < 2 || first < 1) return;
    const std::optional<platform::SideReader> reader = platform::sideReader(file);
    if (!reader) return;
    if (rule.begin != nullptr) rule.begin(rule.context);
    shared_ = std::make_unique<Shared>(*reader, count);
    Shared& s = *shared_;
    s.waiter.emplace(platform::startBeside([&s, keep, first, part, rule] {
        SlotFields fields;
        while (!s.stop.load(std::memory_order_relaxed)) {
            const std::optional<long> p = s.claims.fromBack();
            if (!p) break;
            const auto k = static_cast<std::size_t>(*p);
            const std::size_t from = k * part;
            const std::span<std::byte> bytes = keep.subspan(from, std::min(part, keep.size() - from));
            const std::uint64_t offset = (static_cast<std::uint64_t>(first) - 1 + from / slotSize) * slotSize;
            if (s.reader.read(offset, bytes) == bytes.size()) s.parts[k] = Part::read;
            if (rule.rule == nullptr || s.parts[k] != Part::read) {
                s.began.store(true, std::memory_order_release);
                continue;
            }
            std::vector<std::uint32_t>& picks = s.picks[k];
            picks.reserve(bytes.size() / slotSize);
            bool told = true;
            for (std::size_t at = 0; told && at + slotSize <= bytes.size(); at += slotSize) {
                const bool decoded =
                    decodeSlotFields(std::span<const std::byte, slotSize>(bytes.data() + at, slotSize), fields);
                const int picked = decoded ? rule.rule(fields, rule.context) : -1;
                told = picked >= 0;
                if (picked > 0) picks.push_back(static_cast<std::uint32_t>(from + at));
            }
            if (told) s.parts[k] = Part::picked;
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
    if (!shared_ || !shared_->waiter->wait() || p < 0 || static_cast<std::size_t>(p) >= shared_->parts.size())
        return Part::unread;
    return shared_->parts[static_cast<std::size_t>(p)];
}

std::span<const std::uint32_t> KeptReadsBeside::picked(long p) const {
    return shared_->picks[static_cast<std::size_t>(p)];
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
