// The Linux host's files, through the calls LineFile makes: the whole-file
// replacement and what operators rely on of it, the sweep of new files that
// killed runs left, and the lookup that forgives the case of names.
#include "host/host_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::uint8_t scratch[64 * 1024];

// What a run does to the bulletin: create, store `text`, finish. Gives the
// first failure's code; a failed store gives the file up, as LineFile does.
std::uint8_t writeWhole(const char* name, const std::string& text) {
    HostOpen created = hostCreate(name, scratch, sizeof scratch);
    if (created.code != 0) {
        return created.code;
    }
    Bytes bytes = bytesOf(text);
    HostWrite put = hostWrite(created.file, bytes.data(), bytes.size());
    if (put.code != 0) {
        hostAbandon(created.file);
        return put.code;
    }
    return hostFinish(created.file);
}

// The content of `name` as the host reads it, or "" with the code.
struct ReadBack {
    std::uint8_t code;
    std::string text;
};

ReadBack readWhole(const char* name) {
    HostOpen opened = hostOpenExisting(name, scratch, sizeof scratch);
    if (opened.code != 0) {
        return {opened.code, ""};
    }
    std::string text;
    std::uint8_t bytes[4096];
    for (HostRead got; (got = hostRead(opened.file, bytes, sizeof bytes)).count != 0;) {
        text.append(reinterpret_cast<const char*>(bytes), got.count);
    }
    return {hostClose(opened.file), text};
}

class HostFileTest : public ::testing::Test {
  protected:
    ScratchDir dir;
};

TEST_F(HostFileTest, AFailedWriteLeavesTheOldFileWholeAndNoNewFile) {
    const std::string old(300000, 'o');
    writeFile("QUIPZ.BBS", old);
    // Past the file size limit a write stores only part and then fails with
    // EFBIG, as on a disk that fills up in the middle of a write.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    std::uint8_t code = writeWhole("QUIPZ.BBS", std::string(2000, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(code, 101);
    EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf(old));
    EXPECT_EQ(entries("."), std::vector<std::string>{"QUIPZ.BBS"});
}

TEST_F(HostFileTest, TheOldFileIsWholeUntilTheFinishPutsTheNewOneInItsPlace) {
    writeFile("QUIPZ.BBS", "old");
    HostOpen created = hostCreate("QUIPZ.BBS", scratch, sizeof scratch);
    ASSERT_EQ(created.code, 0);
    const Bytes big(200000, 'b');
    EXPECT_EQ(hostWrite(created.file, big.data(), big.size()).code, 0);
    EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf("old"));
    EXPECT_EQ(hostFinish(created.file), 0);
    EXPECT_EQ(readFile("QUIPZ.BBS"), big);
    EXPECT_EQ(entries("."), std::vector<std::string>{"QUIPZ.BBS"});
}

struct ReplaceCase {
    const char* name;
    void (*prepare)();
    std::uint8_t code;
    void (*check)(); ///< after the run; the quip file is checked for every case
};

std::string linkTarget(const char* name) {
    char text[256];
    ssize_t length = readlink(name, text, sizeof text);
    return length < 0 ? "" : std::string(text, static_cast<std::size_t>(length));
}

const std::string oldBulletin = "yesterday's bulletin";

std::vector<ReplaceCase> replaceCases() {
    return {
        {"KeepsTheMode",
         [] {
             writeFile("QUIPZ.BBS", oldBulletin);
             chmod("QUIPZ.BBS", 0604);
         },
         0,
         [] {
             struct stat status {};
             stat("QUIPZ.BBS", &status);
             EXPECT_EQ(status.st_mode & 07777, 0604u);
             EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf("new"));
         }},
        {"ALinkStaysALinkAndItsTargetIsReplacedInItsFolder",
         [] {
             mkdir("board", 0755);
             writeFile("board/today.bbs", oldBulletin);
             symlink("board/today.bbs", "QUIPZ.BBS");
         },
         0,
         [] {
             EXPECT_EQ(linkTarget("QUIPZ.BBS"), "board/today.bbs");
             EXPECT_EQ(readFile("board/today.bbs"), bytesOf("new"));
             EXPECT_EQ(entries("board"), std::vector<std::string>{"today.bbs"});
         }},
        {"ALinkToALinkIsFollowedToTheEnd",
         [] {
             mkdir("board", 0755);
             writeFile("board/today.bbs", oldBulletin);
             symlink("today.bbs", "board/current");
             symlink("board/current", "QUIPZ.BBS");
         },
         0,
         [] {
             EXPECT_EQ(linkTarget("board/current"), "today.bbs");
             EXPECT_EQ(readFile("board/today.bbs"), bytesOf("new"));
         }},
        {"ADanglingLinkGetsItsTargetMade", [] { symlink("made.bbs", "QUIPZ.BBS"); }, 0,
         [] {
             EXPECT_EQ(linkTarget("QUIPZ.BBS"), "made.bbs");
             EXPECT_EQ(readFile("made.bbs"), bytesOf("new"));
         }},
        {"ALinkIntoAMissingFolderIsPathNotFound", [] { symlink("nowhere/today.bbs", "QUIPZ.BBS"); },
         3,
         [] {
             EXPECT_EQ(entries("."), (std::vector<std::string>{"QUIPZ.BBS", "QUIPZ.TXT"}));
         }},
        {"AFileOfSeveralNamesChangesUnderAll",
         [] {
             writeFile("QUIPZ.BBS", oldBulletin);
             link("QUIPZ.BBS", "other.bbs");
         },
         0, [] { EXPECT_EQ(readFile("other.bbs"), bytesOf("new")); }},
        {"ADeviceIsWrittenInPlace", [] { symlink("/dev/null", "QUIPZ.BBS"); }, 0,
         [] { EXPECT_EQ(linkTarget("QUIPZ.BBS"), "/dev/null"); }},
        {"ReadOnlyByItsBitsIsRefusedEvenToRoot",
         [] {
             writeFile("QUIPZ.BBS", oldBulletin);
             chmod("QUIPZ.BBS", 0444);
         },
         5, [] { EXPECT_EQ(readFile("QUIPZ.BBS"), bytesOf(oldBulletin)); }},
        {"TheQuipFileThroughALinkIsRefused", [] { symlink("QUIPZ.TXT", "QUIPZ.BBS"); }, 5, [] {}},
        {"TheQuipFileUnderASecondNameIsRefused", [] { link("QUIPZ.TXT", "QUIPZ.BBS"); }, 5, [] {}},
        {"AFolderIsRefused", [] { mkdir("QUIPZ.BBS", 0755); }, 5, [] {}},
        {"ANewFileLeftByAKilledRunIsRemoved",
         [] {
             writeFile("QUIPZ.BBS", oldBulletin);
             writeFile(".QUIPZ.BBS.k1lled", "half a bulletin");
         },
         0,
         [] {
             EXPECT_EQ(entries("."), (std::vector<std::string>{"QUIPZ.BBS", "QUIPZ.TXT"}));
         }},
    };
}

void PrintTo(const ReplaceCase& c, std::ostream* out) {
    *out << c.name;
}

class Replacing : public HostFileTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(Replacing, KeepsWhatOperatorsRelyOn) {
    const ReplaceCase& c = GetParam();
    writeFile("QUIPZ.TXT", "the quips\r\n");
    c.prepare();
    // As in a run, the quip file is open for reading while the bulletin is
    // written.
    HostOpen quips = hostOpenExisting("QUIPZ.TXT", scratch, sizeof scratch);
    ASSERT_EQ(quips.code, 0);
    std::uint8_t code = writeWhole("QUIPZ.BBS", "new");
    EXPECT_EQ(hostClose(quips.file), 0);
    EXPECT_EQ(code, c.code);
    c.check();
    EXPECT_EQ(readFile("QUIPZ.TXT"), bytesOf("the quips\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Replacing, ::testing::ValuesIn(replaceCases()),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A run holds its new file locked until the rename: a later run's sweep
// leaves it alone, whatever its age.
TEST_F(HostFileTest, ANewFileThatALivingRunHoldsIsLeftAlone) {
    writeFile(".QUIPZ.BBS.l1ving", "being written");
    int held = ::open(".QUIPZ.BBS.l1ving", O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::uint8_t code = writeWhole("QUIPZ.BBS", "");
    ::close(held);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fileExists(".QUIPZ.BBS.l1ving"));
}

// A link of /proc names an open file, not a path (as /dev/stdin leads to
// one): the kernel follows it, for the quip file and for the bulletin, which
// is written through it.
TEST_F(HostFileTest, ALinkOfProcIsFollowedByTheKernel) {
    int quips[2];
    int bulletin[2];
    ASSERT_EQ(pipe(quips), 0);
    ASSERT_EQ(pipe(bulletin), 0);
    const std::string text = "setup\r\npunch\r\n";
    ASSERT_EQ(write(quips[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(quips[1]);
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(quips[0])).c_str(), "QUIPZ.TXT"), 0);
    ASSERT_EQ(symlink(("/proc/self/fd/" + std::to_string(bulletin[1])).c_str(), "QUIPZ.BBS"), 0);
    ReadBack read = readWhole("QUIPZ.TXT");
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.text, text);
    EXPECT_EQ(writeWhole("QUIPZ.BBS", "new"), 0);
    ::close(bulletin[1]);
    char got[16] = {};
    EXPECT_EQ(::read(bulletin[0], got, sizeof got), 3);
    EXPECT_EQ(std::string(got), "new");
    ::close(quips[0]);
    ::close(bulletin[0]);
    EXPECT_EQ(entries("."), (std::vector<std::string>{"QUIPZ.BBS", "QUIPZ.TXT"}));
}

TEST_F(HostFileTest, NamesInOtherCaseAreFoundWhenTheExactOneIsMissing) {
    writeFile("quipz.txt", "lower\r\n");
    ReadBack lower = readWhole("QUIPZ.TXT");
    ASSERT_EQ(lower.code, 0);
    EXPECT_EQ(lower.text, "lower\r\n");

    writeFile("QUIPZ.TXT", "upper\r\n");
    EXPECT_EQ(readWhole("QUIPZ.TXT").text, "upper\r\n") << "the exact name comes first";
}

TEST_F(HostFileTest, SeveralOtherCaseNamesAreNoMatch) {
    writeFile("quipz.txt", "a\r\n");
    writeFile("Quipz.Txt", "b\r\n");
    EXPECT_EQ(readWhole("QUIPZ.TXT").code, 2);
}

TEST_F(HostFileTest, AnExistingBulletinIsRewrittenUnderItsOwnCase) {
    writeFile("quipz.bbs", "old bulletin, longer than the new one");
    EXPECT_EQ(writeWhole("QUIPZ.BBS", "new"), 0);
    EXPECT_EQ(readFile("quipz.bbs"), bytesOf("new"));
    EXPECT_FALSE(fileExists("QUIPZ.BBS"));
}

// The folder a companion enters is the host's own: the process's current
// directory stays, and the names are taken in the folder that was walked,
// even once it is renamed and another put under its name.
class EnteredFolderTest : public HostFileTest {
  protected:
    void TearDown() override { hostReturnToStartFolder(); }
};

TEST_F(EnteredFolderTest, NamesAreTakenInTheFolderWalkedEvenOnceItIsSwapped) {
    ASSERT_EQ(mkdir("quips", 0755), 0);
    writeFile("quips/QUIPZ.TXT", "walked\r\n");
    ASSERT_EQ(hostEnterFolder("quips"), 0);
    EXPECT_FALSE(hostInStartFolder());
    ASSERT_EQ(rename("quips", "quips.old"), 0);
    ASSERT_EQ(mkdir("quips", 0755), 0);
    writeFile("quips/QUIPZ.TXT", "planted\r\n");
    EXPECT_EQ(readWhole("QUIPZ.TXT").text, "walked\r\n");
    EXPECT_EQ(writeWhole("QUIPZ.BBS", "new"), 0);
    EXPECT_EQ(readFile("quips.old/QUIPZ.BBS"), bytesOf("new"));
    EXPECT_TRUE(hostIsFolder(".", scratch, sizeof scratch));

    EXPECT_EQ(hostReturnToStartFolder(), 0);
    EXPECT_TRUE(hostInStartFolder());
    EXPECT_EQ(readWhole("quips/QUIPZ.TXT").text, "planted\r\n");
    EXPECT_EQ(entries("."), (std::vector<std::string>{"quips", "quips.old"}));
}

TEST_F(EnteredFolderTest, PathsAreWalkedFromTheFolderEnteredOrFromTheRoot) {
    ASSERT_EQ(mkdir("a", 0755), 0);
    ASSERT_EQ(mkdir("a/b", 0755), 0);
    ASSERT_EQ(symlink("a/b", "own"), 0); // the run's own link is followed
    writeFile("a/b/QUIPZ.TXT", "b\r\n");
    for (const std::string& path : {std::string("a/b"), std::string("a/b/"), std::string("./a//b"),
                                    std::string("own"), dir.path() + "/a/b"}) {
        SCOPED_TRACE(path);
        ASSERT_EQ(hostReturnToStartFolder(), 0);
        ASSERT_EQ(hostEnterFolder(path.c_str()), 0);
        EXPECT_EQ(readWhole("QUIPZ.TXT").text, "b\r\n");
    }
    // From a/b, relative to it.
    ASSERT_EQ(hostEnterFolder(".."), 0);
    EXPECT_TRUE(hostIsFolder("b", scratch, sizeof scratch));
    EXPECT_TRUE(hostIsFolder("B", scratch, sizeof scratch)) << "its one case variant";
    EXPECT_FALSE(hostIsFolder("c", scratch, sizeof scratch));
}

TEST_F(EnteredFolderTest, WhatIsNoFolderIsRefusedAndTheFolderStays) {
    ASSERT_EQ(mkdir("in", 0755), 0);
    writeFile("in/QUIPZ.TXT", "in\r\n");
    writeFile("file", "");
    ASSERT_EQ(hostEnterFolder("in"), 0);
    struct Refused {
        const char* path;
        int error;
    };
    for (Refused refused : {Refused{"../file", ENOTDIR}, Refused{"../missing", ENOENT},
                            Refused{"../missing/deeper", ENOENT}}) {
        SCOPED_TRACE(refused.path);
        errno = 0;
        EXPECT_EQ(hostEnterFolder(refused.path), 3);
        EXPECT_EQ(errno, refused.error);
        EXPECT_EQ(readWhole("QUIPZ.TXT").text, "in\r\n");
    }
}

TEST_F(EnteredFolderTest, CaseVariantsAreListedInTheFolderEntered) {
    ASSERT_EQ(mkdir("in", 0755), 0);
    writeFile("in/quipz.txt", "");
    writeFile("in/Quipz.Txt", "");
    writeFile("quipz.TXT", "");
    ASSERT_EQ(hostEnterFolder("in"), 0);
    std::vector<std::string> names;
    EXPECT_EQ(hostForEachCaseVariant(
                  "QUIPZ.TXT",
                  [](const char* name, void* list) {
                      static_cast<std::vector<std::string>*>(list)->push_back(name);
                  },
                  &names, scratch, sizeof scratch),
              0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Quipz.Txt", "quipz.txt"}));
}

// A link of another account's is refused, and the words name it with every
// byte but printable ASCII escaped: a name planted with a terminal's escape
// or a bidirectional control shows as bytes, not as what it would do.
TEST_F(EnteredFolderTest, ARefusedLinkIsNamedWithItsControlsEscaped) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give the link another account";
    }
    ASSERT_EQ(mkdir("real", 0755), 0);
    const std::string planted = "\x1b[2J\xe2\x80\xae"
                                "evil'\\";
    ASSERT_EQ(symlink("real", planted.c_str()), 0);
    ASSERT_EQ(lchown(planted.c_str(), 4321, 4321), 0);
    errno = 0;
    EXPECT_EQ(hostEnterFolder(planted.c_str()), 5);
    EXPECT_EQ(std::string(hostRefusalWords()),
              "'\\x1B[2J\\xE2\\x80\\xAEevil\\x27\\x5C': a symbolic link made by account 4321, and "
              "a run trusts only its own account's (account 0) and root's: make the link as "
              "account 0, or copy the file in its place");
    EXPECT_TRUE(hostInStartFolder());
    ASSERT_EQ(hostEnterFolder("real"), 0);
    EXPECT_EQ(std::string(hostRefusalWords()), "");
}

} // namespace
