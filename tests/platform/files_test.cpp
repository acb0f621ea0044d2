#include <gtest/gtest.h>

#include <fstream>

#include "platform/files.h"
#include "support/doubles.h"
#include "support/fixture_log.h"

namespace callog::platform {
namespace {

namespace fs = std::filesystem;
using callog::testing::TempFolder;

void touch(const fs::path& p, std::string_view content = "x") {
    std::ofstream(p, std::ios::binary) << content;
}

TEST(ResolvePath, DriveRelativeNameIsTakenInTheCurrentFolder) {
    TempFolder dir;
    EXPECT_EQ(resolvePath(u"c:Registro.dat"), fs::path("Registro.dat"));
    EXPECT_EQ(resolvePath(u"C:\\Registro.dat"), fs::path("Registro.dat"));
    EXPECT_EQ(resolvePath(u"c:sub\\Registro.dat"), fs::path("sub/Registro.dat"));
}

TEST(ResolvePath, TheOnlyCaseInsensitiveMatchIsUsed) {
    TempFolder dir;
    touch("registro.dat");
    EXPECT_EQ(resolvePath(u"c:Registro.dat"), fs::path("registro.dat"));
}

TEST(ResolvePath, AnExactNameWinsOverCaseInsensitiveOnes) {
    TempFolder dir;
    touch("registro.dat");
    touch("Registro.dat");
    EXPECT_EQ(resolvePath(u"c:Registro.dat"), fs::path("Registro.dat"));
}

TEST(ResolvePath, TwoCaseInsensitiveMatchesGiveTheExactName) {
    TempFolder dir;
    touch("registro.dat");
    touch("REGISTRO.DAT");
    EXPECT_EQ(resolvePath(u"c:Registro.dat"), fs::path("Registro.dat"));
}

TEST(OpenFile, CreatesAMissingFileEmpty) {
    TempFolder dir;
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    EXPECT_TRUE(fs::exists(dir.log()));
    EXPECT_EQ(fs::file_size(dir.log()), 0u);
    EXPECT_TRUE(closeFile(*f));
}

TEST(OpenFile, OpensTheCaseInsensitiveMatchInsteadOfCreating) {
    TempFolder dir;
    touch("registro.dat", "abc");
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    EXPECT_FALSE(fs::exists(dir.path() / "Registro.dat"));
    std::array<std::byte, 3> out{};
    EXPECT_EQ(readAt(*f, 0, out).filled, 3u);
    EXPECT_EQ(out[0], std::byte{'a'});
    closeAllFiles();
}

TEST(OpenFile, FailsWhenTheFolderDoesNotExist) {
    TempFolder dir;
    EXPECT_FALSE(openFile(u"c:missing\\Registro.dat"));
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_EQ(openFileCount(), 0u);
}

TEST(OpenFile, FailsOnAFolderOfThatName) {
    TempFolder dir;
    fs::create_directory("Registro.dat");
    EXPECT_FALSE(openFile(u"c:Registro.dat"));
    EXPECT_EQ(openFileCount(), 0u);
}

TEST(OpenFile, NeverWritesAnExistingFile) {
    TempFolder dir;
    touch("Registro.dat", "hello");
    const auto before = fs::last_write_time(dir.log());
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    std::array<std::byte, 700> out{};
    readAt(*f, 0, out);
    closeAllFiles();
    EXPECT_EQ(fs::file_size(dir.log()), 5u);
    EXPECT_EQ(fs::last_write_time(dir.log()), before);
}

TEST(ReadAt, BytesPastTheEndReadAsZero) {
    TempFolder dir;
    touch("Registro.dat", "abcde");
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    std::array<std::byte, 4> out;
    out.fill(std::byte{0x55});
    auto r = readAt(*f, 3, out);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.filled, 2u);
    EXPECT_EQ(out[0], std::byte{'d'});
    EXPECT_EQ(out[1], std::byte{'e'});
    EXPECT_EQ(out[2], std::byte{0});
    EXPECT_EQ(out[3], std::byte{0});

    out.fill(std::byte{0x55});
    r = readAt(*f, 1000, out);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.filled, 0u);
    EXPECT_EQ(out[0], std::byte{0});
    closeAllFiles();
}

TEST(ReadAt, ReadsAcrossBufferBoundariesForwardAndBackward) {
    TempFolder dir;
    std::vector<std::byte> data(700'000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::byte(i * 7 % 251);
    fixture::writeBytes(dir.log(), data);
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    std::array<std::byte, 340> slot{};
    for (std::uint64_t off : {std::uint64_t{0}, std::uint64_t{262'000}, std::uint64_t{699'900},
                              std::uint64_t{100}, std::uint64_t{524'200}}) {
        const auto r = readAt(*f, off, slot);
        ASSERT_TRUE(r.ok);
        for (std::size_t i = 0; i < slot.size(); ++i) {
            const std::size_t at = off + i;
            ASSERT_EQ(slot[i], at < data.size() ? data[at] : std::byte{0}) << off << "+" << i;
        }
    }
    closeAllFiles();
}

TEST(ReadAt, FailsOnAClosedNumber) {
    TempFolder dir;
    const auto f = openFile(u"c:Registro.dat");
    ASSERT_TRUE(f);
    EXPECT_TRUE(closeFile(*f));
    std::array<std::byte, 4> out{};
    EXPECT_FALSE(readAt(*f, 0, out).ok);
    EXPECT_FALSE(closeFile(*f));
}

TEST(CloseAllFiles, ClosesEveryOpenFileOnce) {
    TempFolder dir;
    const auto a = openFile(u"c:Registro.dat");
    const auto b = openFile(u"c:Altro.dat");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(openFileCount(), 2u);
    closeAllFiles();
    EXPECT_EQ(openFileCount(), 0u);
    EXPECT_FALSE(closeFile(*a));  // already closed: not closed twice
    closeAllFiles();
}

TEST(RemoveFile, RemovesAFileButNotAFolder) {
    TempFolder dir;
    touch("Registro.dat");
    EXPECT_TRUE(removeFile(u"c:Registro.dat"));
    EXPECT_FALSE(fs::exists(dir.log()));
    EXPECT_FALSE(removeFile(u"c:Registro.dat"));
    fs::create_directory("Registro.dat");
    EXPECT_FALSE(removeFile(u"c:Registro.dat"));
}

TEST(SetAsideDamaged, MovesTheBytesAsideWithoutReplacingAnEarlierOne) {
    TempFolder dir;
    touch("Registro.dat", "first");
    const auto first = setAsideDamaged(u"c:Registro.dat");
    ASSERT_TRUE(first);
    EXPECT_FALSE(fs::exists(dir.log()));
    EXPECT_EQ(first->filename(), "Registro.dat.danneggiato");

    touch("Registro.dat", "second");
    const auto second = setAsideDamaged(u"c:Registro.dat");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filename(), "Registro.dat.danneggiato.2");

    std::string a, b;
    std::ifstream(*first) >> a;
    std::ifstream(*second) >> b;
    EXPECT_EQ(a, "first");
    EXPECT_EQ(b, "second");
}

TEST(SetAsideDamaged, FailsWhenTheFileIsGone) {
    TempFolder dir;
    EXPECT_FALSE(setAsideDamaged(u"c:Registro.dat"));
    fs::create_directory("Registro.dat");
    EXPECT_FALSE(setAsideDamaged(u"c:Registro.dat"));
}

}  // namespace
}  // namespace callog::platform
