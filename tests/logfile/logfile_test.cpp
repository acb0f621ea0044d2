/*
 * Checks reading the log by slots of 340 bytes, where slot 1 is the header and entry i, counted
 * from 0, lies in slot i + 2. Each test builds a log in its own temporary folder, opens it and
 * compares what comes back with known values, with the file's raw bytes or with a simpler reader:
 * SlotWalk against viewSlot, forEachSlot against readSlot. The last part reads the entry count
 * from the header, including a log that is missing, damaged or impossible to open. Failures show
 * through return values, the shared codiceerrore and the messages recorded by the test services.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "logfile/logfile.h"
#include "platform/files.h"
#include "platform/services.h"
#include "state/shared.h"
#include "support/doubles.h"
#include "support/fixture_log.h"

namespace callog {
namespace {

namespace fs = std::filesystem;
using testing::Message;
using testing::RecordingServices;
using testing::TempFolder;

// Taken once, before a test has made its TempFolder, yet it opens the log of whichever folder is
// current: make the TempFolder before opening the log.
const std::u16string path(logPath());

TEST(ReadSlot, SlotsPastTheEndReadAsZerosAndSaySo) {
    TempFolder dir;
    // Leaves the header and the first 100 bytes of slot 2. These reach 30 characters into utente,
    // hence 6 letters, 24 spaces and then 226 zeros below.
    fixture::LogBuilder().add(fixture::entry(36600, 10, u"1,5")).truncateTo(340 + 100).write(dir.log());
    const auto f = openLog(path);
    ASSERT_TRUE(f);
    collegamento r;
    EXPECT_EQ(readSlot(*f, 2, r), SlotRead::ok);  // cut short: the tail reads as zeros
    EXPECT_EQ(r.data, 36600);
    EXPECT_EQ(r.durata, 10);
    EXPECT_EQ(r.costo, std::u16string(u"1,5") + std::u16string(47, u' '));
    EXPECT_EQ(r.utente, std::u16string(u"utente") + std::u16string(24, u' ') + std::u16string(226, u'\0'));

    // A leftover value, to show that a read past the end clears the record instead of leaving it
    // as it was.
    r.data = 5;
    EXPECT_EQ(readSlot(*f, 3, r), SlotRead::pastEnd);
    EXPECT_EQ(r.data, 0);
    EXPECT_EQ(r.costo, std::u16string(50, u'\0'));
    // Slots count from 1, so 0 is a wrong request and not a slot past the end.
    EXPECT_EQ(readSlot(*f, 0, r), SlotRead::failed);
    EXPECT_TRUE(closeLog(*f));
}

TEST(ReadSlot, ThreeFormsOfOraInOneFile) {
    TempFolder dir;
    fixture::LogBuilder()
        .add(fixture::entry(36600.5, 1, u"1", u"a", Date{0.5}))
        .add(fixture::entry(36601.5, 2, u"2", u"b", std::u16string(u"12.30.00")))
        .add(fixture::entry(36602.5, 3, u"3", u"c", Empty{}))
        .write(dir.log());
    const auto f = openLog(path);
    ASSERT_TRUE(f);
    collegamento r;
    // In the order of slots 2 to 4. The other fields are checked beside ora, so a form of ora that
    // shifted its neighbours would show: slot 2 has data 36598.5 + 2 = 36600.5, durata 1, costo 1
    // and utente a.
    const Value oras[] = {Date{0.5}, std::u16string(u"12.30.00"), Empty{}};
    for (int k = 2; k <= 4; ++k) {
        ASSERT_EQ(readSlot(*f, k, r), SlotRead::ok);
        EXPECT_EQ(r.ora, oras[k - 2]);
        EXPECT_EQ(r.data, 36598.5 + k);
        EXPECT_EQ(r.durata, k - 1);
        EXPECT_EQ(r.costo[0], u'0' + (k - 1));
        EXPECT_EQ(r.utente[0], u'a' + (k - 2));
    }
    closeLog(*f);
}

TEST(ReadSlot, AnUnreadableSlotIsAFailure) {
    TempFolder dir;
    // The slot lies whole in the file but does not decode, which must be told apart from pastEnd.
    fixture::LogBuilder().addSlot(fixture::rawSlot(0, 9)).write(dir.log());
    const auto f = openLog(path);
    collegamento r;
    EXPECT_EQ(readSlot(*f, 2, r), SlotRead::failed);
    closeLog(*f);
}

// A log of `entries` entries, every slot's bytes different from its neighbours'.
fixture::LogBuilder numberedLog(int entries) {
    fixture::LogBuilder log;
    // Entry i is dated 36600 + i and lies in slot i + 2. Tests below work out the expected date
    // from the position, so keep the two in step.
    for (int i = 0; i < entries; ++i)
        log.add(fixture::entry(36600 + i, i, std::u16string(1, static_cast<char16_t>(u'0' + i % 10)),
                               std::u16string(1, static_cast<char16_t>(u'a' + i % 26))));
    return log;
}

// The walk gives slot for slot what viewSlot gives, across the file's buffers,
// in a last slot the file cuts short and past the end of the file.
TEST(SlotWalk, GivesWhatViewSlotGivesForEverySlot) {
    struct Case {
        const char* name;
        int entries;
        std::optional<std::size_t> size;
        long first;
    };
    // 2000 entries and the header make 2001 slots, so cutting 123 bytes leaves 217 of the last
    // one. Size 0 leaves nothing in the file, not even a header.
    const Case cases[] = {
        {"whole slots over three buffers", 2000, std::nullopt, 2},
        {"the last slot cut short", 2000, 2001 * 340 - 123, 2},
        {"from the header", 800, std::nullopt, 1},
        {"from slot 0", 3, std::nullopt, 0},
        {"an empty file", 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        fixture::LogBuilder log = numberedLog(c.entries);
        if (c.size) log.truncateTo(*c.size);
        log.write(dir.log());
        // Opened twice, so that the reads of viewSlot do not move the buffer the walk is using and
        // each way is tested alone.
        const auto walked = openLog(path);
        const auto viewed = openLog(path);
        ASSERT_TRUE(walked && viewed);
        SlotWalk walk(*walked, c.first);
        // The last slot is entries + 1, so the final three steps lie past the end, where both ways
        // must go on agreeing.
        for (long k = c.first; k <= c.entries + 4; ++k) {
            const std::byte* a = nullptr;
            const std::byte* b = nullptr;
            SlotBytes scratch;
            const SlotRead got = walk.next(a);
            ASSERT_EQ(got, viewSlot(*viewed, k, scratch, b)) << k;
            // Slots past the end are compared too, since they must read as zeros; only a failed
            // read promises no bytes to compare.
            if (got != SlotRead::failed) {
                ASSERT_EQ(std::memcmp(a, b, slotSize), 0) << k;
            }
        }
        platform::closeAllFiles();
    }
}

// Reads of the same file and closes between two steps do not leave the walk
// on bytes that are gone.
TEST(SlotWalk, ViewsAgainAfterOtherReadsAndCloses) {
    TempFolder dir;
    numberedLog(2000).write(dir.log());
    const auto f = openLog(path);
    ASSERT_TRUE(f);
    SlotWalk walk(*f, 2);
    const std::byte* slot = nullptr;
    // Takes slots 2 to 11, so the next step is due slot 12, which holds entry 10.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(walk.next(slot), SlotRead::ok);

    collegamento far;
    ASSERT_EQ(readSlot(*f, 1900, far), SlotRead::ok);  // moves the file's buffer
    // The walk must notice that its view has moved and fetch slot 12 again; its date, 36610,
    // proves that it neither skipped nor repeated a slot.
    ASSERT_EQ(walk.next(slot), SlotRead::ok);
    collegamento r;
    ASSERT_TRUE(decodeSlot(std::span<const std::byte, slotSize>(slot, slotSize), r));
    EXPECT_EQ(r.data, 36600 + 10);

    platform::closeAllFiles();
    // With the file closed the walk has to fail, not hand out the bytes it saw before.
    EXPECT_EQ(walk.next(slot), SlotRead::failed);

    // The file closed on its own, with another one still open.
    const auto other = openLog(path);
    // A second number for the same log. Closing it leaves the first one open, so the walk must
    // check its own file and not merely whether some file is open.
    const auto g = openLog(path);
    ASSERT_TRUE(other && g);
    SlotWalk second(*g, 2);
    ASSERT_EQ(second.next(slot), SlotRead::ok);
    ASSERT_TRUE(closeLog(*g));
    EXPECT_EQ(second.next(slot), SlotRead::failed);
    platform::closeAllFiles();
}

// What a walk over slots handed to its visitor, slot by slot.
struct Visited {
    double data;
    double durata;
    std::string costo;
    bool operator==(const Visited&) const = default;
};

// An empty keep makes the walk work in the file's buffer; otherwise keep needs room for each slot
// from first to last.
std::vector<Visited> walkSlots(platform::FileNumber file, long first, long last, std::span<std::byte> keep,
                               std::size_t stopAfter = SIZE_MAX) {
    std::vector<Visited> out;
    forEachSlot(
        file, first, last,
        [&](const SlotFields& f) {
            // Copies the first three characters, because the fields point into slot bytes that the
            // walk may replace at its next step.
            out.push_back({f.data, f.durata, std::string(reinterpret_cast<const char*>(f.costo.data()), 3)});
            return out.size() < stopAfter;
        },
        keep);
    return out;
}

// The walk in the file's buffer and the walk into kept bytes hand over the
// same slots: those that lie in the file and decode, zeros after the end of
// a slot the file cuts short; slots past the end are passed over silently,
// slots that do not decode leave errors::badRecord.
TEST(ForEachSlot, BothWaysHandOverTheSlotsThatLieInTheFileAndDecode) {
    struct Case {
        const char* name;
        int entries;
        std::optional<std::size_t> size;  // the file cut to this many bytes
        std::optional<int> badSlot;       // an entry replaced by a slot with an unknown tag
        long first, last;
    };
    // With 5 entries the slots end at 6, so a range up to 7 takes in one past the end. Cutting 300
    // bytes leaves 40 of slot 2001, which is still handed over. The unreadable entry 400 lies in
    // slot 402. The range 2 to 1 is empty and must visit nothing.
    const Case cases[] = {
        {"over several buffers", 2000, std::nullopt, std::nullopt, 2, 2001},
        {"one past the announced entries", 5, std::nullopt, std::nullopt, 2, 7},
        {"the last slot cut short", 2000, 2001 * 340 - 300, std::nullopt, 2, 2002},
        {"an unreadable slot inside", 1000, std::nullopt, 400, 2, 1001},
        {"from the header", 3, std::nullopt, std::nullopt, 1, 4},
        {"an empty file", 0, 0, std::nullopt, 2, 10},
        {"no slot in the range", 5, std::nullopt, std::nullopt, 2, 1},
        {"wholly past the end", 5, std::nullopt, std::nullopt, 50, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        fixture::LogBuilder log;
        for (int i = 0; i < c.entries; ++i) {
            // An optional without a value equals no number, so cases without badSlot get ordinary
            // entries throughout.
            if (c.badSlot == i) {
                log.addSlot(fixture::rawSlot(0, 9));
            } else {
                log.add(fixture::entry(36600 + i, i,
                                       std::u16string(u"c") + std::u16string(1, static_cast<char16_t>(u'0' + i % 10))));
            }
        }
        if (c.size) log.truncateTo(*c.size);
        log.write(dir.log());
        const auto f = openLog(path);
        ASSERT_TRUE(f);

        // What reading the slots one by one gives.
        std::vector<Visited> expected;
        bool bad = false;
        for (long k = c.first; k <= c.last; ++k) {
            collegamento r;
            const SlotRead read = readSlot(*f, k, r);
            // A slot past the end leaves no trace, while one that fails to decode must also show
            // up in codiceerrore. The two are therefore kept apart here.
            if (read == SlotRead::pastEnd) continue;
            if (read == SlotRead::failed) {
                bad = true;
                continue;
            }
            // The record holds the text decoded, the visitor sees raw bytes; encoding it back to
            // code page 1252 makes the two comparable.
            expected.push_back({r.data, r.durata, std::string(fixture::encodeCp1252(r.costo.substr(0, 3)))});
        }

        // Cleared before each walk, since the reads above or the walk before may have left an
        // error in it.
        codiceerrore = 0;
        EXPECT_EQ(walkSlots(*f, c.first, c.last, {}), expected);
        EXPECT_EQ(codiceerrore != 0, bad);

        codiceerrore = 0;
        // Exactly one slot of room for each number in the range; max keeps a reversed range from
        // becoming a huge unsigned size. The 0x5a filling shows up if the walk forgets to write
        // the zeros after a cut slot.
        std::vector<std::byte> keep(static_cast<std::size_t>(std::max(0L, c.last - c.first + 1)) * slotSize,
                                    std::byte{0x5a});
        EXPECT_EQ(walkSlots(*f, c.first, c.last, keep), expected);
        EXPECT_EQ(codiceerrore != 0, bad);
        platform::closeAllFiles();
    }
}

// A visitor that reads the same file elsewhere (moving its buffer) or closes
// another file between two slots still gets every slot in order, in the
// file's buffer and into kept bytes alike.
TEST(ForEachSlot, AVisitorThatReadsOrClosesFilesGetsEverySlot) {
    TempFolder dir;
    numberedLog(3000).write(dir.log());
    const auto f = openLog(path);
    ASSERT_TRUE(f);
    std::vector<std::byte> keep(3000 * slotSize);
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "into kept bytes" : "in the file's buffer");
        const std::span<std::byte> into = kept ? std::span<std::byte>(keep) : std::span<std::byte>();
        std::vector<double> dates;
        codiceerrore = 0;
        EXPECT_TRUE(forEachSlot(
            *f, 2, 3001,
            [&](const SlotFields& fields) {
                dates.push_back(fields.data);
                collegamento elsewhere;
                if (dates.size() % 97 == 0) {
                    // Reads from the other end of the file: at the 97th visit slot 2904, at the
                    // last one, the 2910th, slot 91. The number stays inside the file throughout.
                    EXPECT_EQ(readSlot(*f, 3001 - static_cast<long>(dates.size()), elsewhere), SlotRead::ok);
                }
                if (dates.size() % 251 == 0) {
                    // Another number for the same log, closed at once: the walk has to survive a
                    // close that does not concern its own file.
                    const auto other = openLog(path);
                    EXPECT_TRUE(other && closeLog(*other));
                }
                return true;
            },
            into));
        EXPECT_EQ(codiceerrore, 0);
        ASSERT_EQ(dates.size(), 3000u);
        // Entry i must carry date 36600 + i, which together with the count of 3000 rules out a
        // slot lost, repeated or out of order.
        for (std::size_t i = 0; i < dates.size(); ++i) ASSERT_EQ(dates[i], 36600.0 + static_cast<double>(i)) << i;
    }
    platform::closeAllFiles();
}

TEST(ForEachSlot, StopsWhenTheVisitorSaysSo) {
    TempFolder dir;
    numberedLog(2000).write(dir.log());
    const auto f = openLog(path);
    ASSERT_TRUE(f);
    std::vector<std::byte> keep(2000 * slotSize);
    for (const bool kept : {false, true}) {
        const std::span<std::byte> into = kept ? std::span<std::byte>(keep) : std::span<std::byte>();
        std::size_t visited = 0;
        const bool whole = forEachSlot(
            *f, 2, 2001, [&](const SlotFields&) { return ++visited < 1500; }, into);
        EXPECT_FALSE(whole);
        EXPECT_EQ(visited, 1500u);
        // The same walk again to its end: true means that no visitor stopped it, and the earlier
        // stop has left the file usable.
        EXPECT_TRUE(forEachSlot(
            *f, 2, 2001, [](const SlotFields&) { return true; }, into));
    }
    platform::closeAllFiles();
}

// The slots read at once are the file's bytes, in requests of any size, with
// zeros for what lies past its end.
TEST(ReadSlots, GivesTheFileBytesWithZerosPastTheEnd) {
    TempFolder dir;
    fixture::LogBuilder log = numberedLog(3000);
    // Slot 3001, the last, keeps 323 of its 340 bytes, so a request across the end stops in the
    // middle of a slot.
    log.truncateTo(3001 * 340 - 17);
    log.write(dir.log());
    const std::vector<std::byte> file = fixture::readBytes(dir.log());
    const auto f = openLog(path);
    ASSERT_TRUE(f);
    struct Case {
        long first;
        std::size_t slots;
    };
    // Less than the file's buffer, exactly it and more, across the end, past it.
    for (const Case c : {Case{2, 10}, Case{1, 771}, Case{1, 772}, Case{3, 2000}, Case{1, 3005}, Case{3005, 3}}) {
        // Packs both numbers into one for the trace: first 3 with 2000 slots reads 32000.
        SCOPED_TRACE(c.first * 10000 + static_cast<long>(c.slots));
        collegamento r;
        ASSERT_NE(readSlot(*f, 2, r), SlotRead::failed);  // the file's buffer holds its start
        std::vector<std::byte> into(c.slots * slotSize, std::byte{0x5a});
        const auto filled = readSlots(*f, c.first, into);
        ASSERT_TRUE(filled);
        const std::size_t from = static_cast<std::size_t>(c.first - 1) * slotSize;
        // The comparison comes first because the sizes are unsigned. Slot 3005 starts at byte 3004
        // * 340 = 1021360, past the file's 1020323, and the subtraction would wrap round; nothing
        // is due from the file there.
        const std::size_t inFile = from < file.size() ? std::min(file.size() - from, into.size()) : 0;
        EXPECT_EQ(*filled, inFile);
        for (std::size_t i = 0; i < into.size(); ++i) {
            const std::byte want = i < inFile ? file[from + i] : std::byte{0};
            ASSERT_EQ(into[i], want) << i;
        }
    }
    std::vector<std::byte> into(slotSize);
    // No value means a failed request, as for slot 0 or a closed file; a request wholly past the
    // end succeeds with 0 bytes filled.
    EXPECT_FALSE(readSlots(*f, 0, into));
    platform::closeAllFiles();
    EXPECT_FALSE(readSlots(*f, 2, into));
}

struct CountCase {
    const char* name;
    std::vector<std::byte> bytes;
    std::int16_t expected;
};

// A whole header slot with n in numero; ora can be given, as the count must come out the same
// whatever form it has.
std::vector<std::byte> headerBytes(std::int16_t n, Value ora = Empty{}) {
    collegamento h;
    h.numero = n;
    h.ora = std::move(ora);
    const SlotBytes s = fixture::encodeSlot(h);
    return {s.begin(), s.end()};
}

class Contacollegamenti : public ::testing::TestWithParam<CountCase> {};

TEST_P(Contacollegamenti, ReturnsTheHeaderCountAsRead) {
    TempFolder dir;
    RecordingServices services;
    fixture::writeBytes(dir.log(), GetParam().bytes);
    // An error left over from earlier work must not be taken for a failure of this reading.
    codiceerrore = 99;
    EXPECT_EQ(contacollegamenti(path), GetParam().expected);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.endCalls, 0);
    EXPECT_EQ(platform::openFileCount(), 0u);
    EXPECT_EQ(fixture::readBytes(dir.log()), GetParam().bytes);  // never written
}

// The reading made while the program runs gives the same count.
TEST_P(Contacollegamenti, ReadEntryCountGivesTheSameCount) {
    TempFolder dir;
    RecordingServices services;
    fixture::writeBytes(dir.log(), GetParam().bytes);
    // A header that does not decode still gives a value, 0; having no value is kept for a log that
    // cannot be opened.
    EXPECT_EQ(readEntryCount(path), std::optional<std::int16_t>(GetParam().expected));
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(platform::openFileCount(), 0u);
    EXPECT_EQ(fixture::readBytes(dir.log()), GetParam().bytes);
}

// The count is a signed 16-bit number, low byte first: 0x39 0x30 is 0x3039, or 12345. A single
// byte 200 is completed with a zero and gives 200, not -56. Negative counts come back as they are,
// and a header that does not decode counts 0. The names become test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Headers, Contacollegamenti,
                         ::testing::Values(CountCase{"empty", {}, 0}, CountCase{"oneByte", {std::byte{200}}, 200},
                                           CountCase{"twoBytes", {std::byte{0x39}, std::byte{0x30}}, 12345},
                                           CountCase{"minusThree", headerBytes(-3), -3},
                                           CountCase{"largest", headerBytes(32767), 32767},
                                           CountCase{"smallest", headerBytes(-32768), -32768},
                                           CountCase{"dateOra", headerBytes(4, Date{36600}), 4},
                                           CountCase{"textOra", headerBytes(5, std::u16string(u"10.00.00")), 5},
                                           CountCase{"unknownTag",
                                                     [] {
                                                         const SlotBytes s = fixture::rawSlot(9, 200);
                                                         return std::vector<std::byte>(s.begin(), s.end());
                                                     }(),
                                                     0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ContacollegamentiFile, AMissingLogIsCreatedEmpty) {
    TempFolder dir;
    RecordingServices services;
    EXPECT_EQ(contacollegamenti(path), 0);
    EXPECT_TRUE(fs::exists(dir.log()));
    EXPECT_EQ(fs::file_size(dir.log()), 0u);
    EXPECT_TRUE(services.messages.empty());
}

TEST(ContacollegamentiFile, ReadsTheLogAfreshEachTime) {
    TempFolder dir;
    RecordingServices services;
    fixture::writeBytes(dir.log(), headerBytes(3));
    EXPECT_EQ(contacollegamenti(path), 3);
    // Rewritten between two calls: the second must see 8, so neither the count nor the file's
    // bytes may be kept from the first.
    fixture::writeBytes(dir.log(), headerBytes(8));
    EXPECT_EQ(contacollegamenti(path), 8);
}

TEST(ContacollegamentiFile, AnUnopenableLogShowsTheMessageOnceAndEndsTheProgram) {
    TempFolder dir;
    RecordingServices services;
#ifdef _WIN32
    // Windows keeps the current folder of a running program: the log is held
    // by another program instead, which shares it with no one.
    fixture::writeBytes(dir.log(), headerBytes(3));
    const callog::testing::HeldWithoutSharing held(dir.log());
#else
    // Deleting the log would not do, as a missing log is created. With the current folder itself
    // removed, the file cannot be created either.
    const fs::path gone = dir.path() / "gone";
    fs::create_directory(gone);
    fs::current_path(gone);
    fs::remove(gone);  // the log's folder no longer exists
#endif
    // The recording endProgram only counts its calls and returns, so the function goes on and its
    // 0 can be checked.
    EXPECT_EQ(contacollegamenti(path), 0);
    EXPECT_EQ(services.messages,
              (std::vector<Message>{{u"Copiare il file Registro.dat, nella radice del disco C:", u"Attenzione!"}}));
    EXPECT_EQ(services.endCalls, 1);
    EXPECT_NE(codiceerrore, 0);
    // Goes back to a folder that exists before the test ends.
    fs::current_path(dir.path());
}

TEST(ContacollegamentiFile, AFolderNamedLikeTheLogCannotBeOpened) {
    TempFolder dir;
    RecordingServices services;
    // The name exists but is not a file, so the log can be neither opened nor created.
    fs::create_directory(dir.log());
    contacollegamenti(path);
    EXPECT_EQ(services.messages.size(), 1u);
    EXPECT_EQ(services.endCalls, 1);
}

TEST(ReadEntryCount, AnUnopenableLogGivesNothingWithoutAMessageOrAnEnd) {
    TempFolder dir;
    RecordingServices services;
    fs::create_directory(dir.log());
    // Unlike contacollegamenti, which shows a message and ends the program here, this reading
    // leaves the failure to its caller, with the reason in codiceerrore.
    EXPECT_EQ(readEntryCount(path), std::nullopt);
    EXPECT_TRUE(services.messages.empty());
    EXPECT_EQ(services.endCalls, 0);
    EXPECT_NE(codiceerrore, 0);
    EXPECT_EQ(platform::openFileCount(), 0u);
}

TEST(ReadEntryCount, AMissingLogIsCreatedAsAtStart) {
    TempFolder dir;
    RecordingServices services;
    EXPECT_EQ(readEntryCount(path), std::optional<std::int16_t>(0));
    EXPECT_TRUE(fs::exists(dir.log()));
    EXPECT_TRUE(services.messages.empty());
}

// With the real end of the program: the process ends, having shown the message once.
class PrintingServices final : public RecordingServices {
public:
    // Written to standard error because the death test runs in a child process, where a recorded
    // message would be lost to the parent.
    void messageBox(std::u16string_view text, std::u16string_view) override {
        std::fprintf(stderr, "message: %s\n", testing::narrow(text).c_str());
    }
    // Status 3 tells this end from the 0 given when the function returns.
    void endProgram() override { std::exit(3); }
};

TEST(ContacollegamentiDeathTest, TheProgramEndsWhenTheLogCannotBeOpened) {
    // In this style the child runs the test from its start, so it makes its own folder before
    // reaching the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder dir;
    fs::create_directory(dir.log());
    // The pattern is anchored at both ends, so a message shown twice fails the test just as a
    // missing one does.
    EXPECT_EXIT(
        {
            PrintingServices services;
            contacollegamenti(path);
            std::fprintf(stderr, "returned\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(3), "^message: Copiare il file Registro.dat, nella radice del disco C:\n$");
}

}  // namespace
}  // namespace callog
