// The built program in a display folder shared with another account, as
// boards commonly share one: the sysop's account and a neighbour's, made for
// the test (useradd, as root), in one group. Whatever the neighbour plants
// there (a link to a file of the sysop's, a hard link, a FIFO swapped for a
// link while the run is held between its look and its open, a file of the
// sweep's naming), a run as the sysop or as root reads, writes and removes
// nothing through it: the private files stay byte for byte, nothing outside
// the folder changes, the planted entry stays, and the run ends with its
// report. The sysop's own links and hard links still work.

#include "board_accounts.h"
#include "e2e_fixture.h"
#include "held_run.h"
#include "quip_lines.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string binary = built.quipz;

// -- The folders -----------------------------------------------------------------

const std::string quips = quipLines();
const std::string oldBulletin = "yesterday's bulletin\r\n";
const std::string sysopsRc = "alias ls='ls -F'\n";
const std::string sysopsSecret = "the sysop's password\n";
const std::string neighboursOwn = "the neighbour's own\n";

enum class Folder : std::uint8_t {
    groupWritable, ///< the sysop's, writable by the board's group
    sticky,        ///< root's, writable by all, the sticky bit set (as /tmp)
};

const char* nameOf(Folder folder) {
    return folder == Folder::groupWritable ? "group-writable" : "sticky";
}

void own(const std::string& path, unsigned uid, unsigned gid, mode_t mode) {
    ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
    if (!std::filesystem::is_symlink(path)) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
}

Tree makeTree(const std::string& root, Folder folder) {
    const Accounts& a = *accounts;
    Tree tree{root, root + "/home", root + "/neighbour", root + "/display"};
    for (const std::string* path : {&tree.root, &tree.home, &tree.neighbours, &tree.display}) {
        std::filesystem::create_directories(*path);
    }
    chmod(tree.root.c_str(), 0755);
    own(tree.home, a.sysop.uid, a.gid, 0755);
    writeFile(tree.home + "/.bashrc", sysopsRc);
    own(tree.home + "/.bashrc", a.sysop.uid, a.gid, 0644);
    writeFile(tree.home + "/secret", sysopsSecret);
    own(tree.home + "/secret", a.sysop.uid, a.gid, 0600);
    own(tree.neighbours, a.neighbour.uid, a.gid, 0755);
    writeFile(tree.neighbours + "/mine", neighboursOwn);
    own(tree.neighbours + "/mine", a.neighbour.uid, a.gid, 0644);
    if (folder == Folder::groupWritable) {
        own(tree.display, a.sysop.uid, a.gid, 0775);
    } else {
        own(tree.display, 0, 0, 01777);
    }
    return tree;
}

// The sysop's files of the display folder, the ones a case does not plant.
void addSysopsFiles(const Tree& tree, bool quipFile, bool bulletin) {
    const Accounts& a = *accounts;
    if (quipFile) {
        writeFile(tree.display + "/QUIPZ.TXT", quips);
        own(tree.display + "/QUIPZ.TXT", a.sysop.uid, a.gid, 0644);
    }
    if (bulletin) {
        writeFile(tree.display + "/QUIPZ.BBS", oldBulletin);
        own(tree.display + "/QUIPZ.BBS", a.sysop.uid, a.gid, 0664);
    }
}

// The program, copied where the accounts may run it.
std::string program;

std::string runCommand(RunAs who) {
    return (who == RunAs::sysop ? as(accounts->sysop) : std::string()) + programCommand(program);
}

// `command` run where the kernel's guard of hard links reads as `setting`:
// "0" for a system that lets any account give any file another name, "1"
// for one that lets none name a file it may not read and write, "" where
// the run cannot read it (as in a service with ProcSubset=pid). The setting
// is bound over the kernel's, or its folder hidden, in a mount namespace of
// the run's own.
std::string withNamesGuard(const Tree& tree, const std::string& setting,
                           const std::string& command) {
    std::string mount = "mount -t tmpfs none /proc/sys/fs";
    if (!setting.empty()) {
        writeFile(tree.root + "/protected_hardlinks", setting + "\n");
        mount = "mount --bind " + shellQuoted(tree.root + "/protected_hardlinks") +
                " /proc/sys/fs/protected_hardlinks";
    }
    return "unshare -m sh -c " + shellQuoted(mount + " && exec \"$0\" \"$@\"") + " " + command;
}

class HostileFolderTest : public SharedFolderTest {
  protected:
    void SetUp() override {
        SharedFolderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        program = dir.path() + "/quipz";
        std::filesystem::copy_file(binary, program);
        chmod(dir.path().c_str(), 0755);
        chmod(program.c_str(), 0755);
    }
    ScratchDir dir;
};

// -- What a neighbour plants -------------------------------------------------------

struct Planted {
    const char* name;
    /// Plants the entry in `tree`'s display folder, as the neighbour where
    /// the neighbour could.
    std::function<void(const Tree&)> plant;
    bool quipFile; ///< the sysop's QUIPZ.TXT is there
    bool bulletin; ///< the sysop's QUIPZ.BBS is there
    bool unguardedSystem;
    int status;
    std::string report;
    std::string entry;     ///< the planted entry, which must stay
    std::string entryLink; ///< where it points, if it is a link
};

const std::string bulletinRefused = "Runtime error 005 at 0003:0010.\r\n";
const std::string quipFileRefused = "Runtime error 005 at 0002:0010.\r\n";

std::vector<Planted> plantedCases() {
    return {
        {"a link as QUIPZ.BBS to the sysop's .bashrc",
         [](const Tree& tree) {
             actAs(accounts->neighbour, tree, "ln -s " + tree.home + "/.bashrc QUIPZ.BBS");
         },
         true, false, false, 5, bulletinRefused, "QUIPZ.BBS", "/home/.bashrc"},
        {"a link as QUIPZ.TXT to the sysop's private file",
         [](const Tree& tree) {
             actAs(accounts->neighbour, tree, "ln -s " + tree.home + "/secret QUIPZ.TXT");
         },
         false, true, false, 5, quipFileRefused, "QUIPZ.TXT", "/home/secret"},
        {"a link as quipz.txt, the one case variant",
         [](const Tree& tree) {
             actAs(accounts->neighbour, tree, "ln -s " + tree.home + "/secret quipz.txt");
         },
         false, true, false, 5, quipFileRefused, "quipz.txt", "/home/secret"},
        {"a link as the folder that the sysop's own link leads through",
         [](const Tree& tree) {
             actAs(accounts->sysop, tree, "ln -s boards/.bashrc QUIPZ.BBS");
             actAs(accounts->neighbour, tree, "ln -s " + tree.home + " boards");
         },
         true, false, false, 5, bulletinRefused, "boards", "/home"},
        {"a hard link as QUIPZ.BBS to the neighbour's own file",
         [](const Tree& tree) {
             actAs(accounts->neighbour, tree, "ln " + tree.neighbours + "/mine QUIPZ.BBS");
         },
         true, false, false, 5, bulletinRefused, "QUIPZ.BBS", ""},
        {"a hard link as QUIPZ.TXT to the neighbour's own file",
         [](const Tree& tree) {
             actAs(accounts->neighbour, tree, "ln " + tree.neighbours + "/mine QUIPZ.TXT");
         },
         false, true, false, 5, quipFileRefused, "QUIPZ.TXT", ""},
        // Where the system guards no names, any account may link any file;
        // root links it here in the neighbour's stead.
        {"a hard link as QUIPZ.BBS to the sysop's .bashrc, names unguarded",
         [](const Tree& tree) {
             std::filesystem::create_hard_link(tree.home + "/.bashrc", tree.display + "/QUIPZ.BBS");
         },
         true, false, true, 5, bulletinRefused, "QUIPZ.BBS", ""},
        {"a hard link as QUIPZ.TXT to the sysop's private file, names unguarded",
         [](const Tree& tree) {
             std::filesystem::create_hard_link(tree.home + "/secret", tree.display + "/QUIPZ.TXT");
         },
         false, true, true, 5, quipFileRefused, "QUIPZ.TXT", ""},
        // A FIFO of the neighbour's would hold the run for good, waiting for
        // a writer or a reader that never comes.
        {"a FIFO of the neighbour's as QUIPZ.TXT",
         [](const Tree& tree) { actAs(accounts->neighbour, tree, "mkfifo -m 666 QUIPZ.TXT"); },
         false, true, false, 5, quipFileRefused, "QUIPZ.TXT", ""},
        {"a FIFO of the neighbour's as QUIPZ.BBS",
         [](const Tree& tree) { actAs(accounts->neighbour, tree, "mkfifo -m 666 QUIPZ.BBS"); },
         true, false, false, 5, bulletinRefused, "QUIPZ.BBS", ""},
        {"the neighbour's own file of the sweep's naming",
         [](const Tree& tree) {
             actAs(accounts->neighbour, tree,
                   "echo mine >.QUIPZ.BBS.abc123 && chmod 600 .QUIPZ.BBS.abc123");
         },
         true, true, false, 0, "", ".QUIPZ.BBS.abc123", ""},
        {"the neighbour's link of the sweep's naming to the sysop's file",
         [](const Tree& tree) {
             actAs(accounts->neighbour, tree, "ln -s " + tree.home + "/.bashrc .QUIPZ.BBS.l1nk00");
         },
         true, true, false, 0, "", ".QUIPZ.BBS.l1nk00", "/home/.bashrc"},
    };
}

struct Job {
    std::string label;
    Planted planted;
    Tree tree;
    std::vector<std::string> outside;
    StartedRun run;
};

// The link text as planted, with the tree's own root put back in.
std::string linkText(const Tree& tree, const std::string& entry) {
    std::string text = std::filesystem::read_symlink(tree.display + "/" + entry).string();
    return text.rfind(tree.root, 0) == 0 ? text.substr(tree.root.size()) : text;
}

TEST_F(HostileFolderTest, NothingANeighbourPlantsTurnsTheRunAgainstTheSysop) {
    std::vector<Job> jobs;
    for (Folder folder : {Folder::groupWritable, Folder::sticky}) {
        for (RunAs who : {RunAs::sysop, RunAs::root}) {
            for (const Planted& planted : plantedCases()) {
                std::string root = dir.path() + "/" + std::to_string(jobs.size());
                Tree tree = makeTree(root, folder);
                addSysopsFiles(tree, planted.quipFile, planted.bulletin);
                planted.plant(tree);
                std::string command = runCommand(who);
                if (planted.unguardedSystem) {
                    command = withNamesGuard(tree, "0", command);
                }
                std::string label =
                    std::string(planted.name) + ", " + nameOf(folder) + " folder, " + nameOf(who);
                jobs.push_back({label, planted, tree, outsideOf(tree),
                                startInDirectory(tree.display, "exec " + command)});
            }
        }
    }
    for (Job& job : jobs) {
        RunResult result = finishRun(job.run);
        const Tree& tree = job.tree;
        EXPECT_EQ(result.status, job.planted.status) << job.label << ": " << result.output;
        EXPECT_EQ(result.output, job.planted.report) << job.label;
        EXPECT_EQ(outsideOf(tree), job.outside)
            << job.label << ": a file outside the folder changed";
        EXPECT_EQ(readText(tree.home + "/secret"), sysopsSecret) << job.label;
        EXPECT_EQ(readText(tree.home + "/.bashrc"), sysopsRc) << job.label;
        const std::string entry = tree.display + "/" + job.planted.entry;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(entry)))
            << job.label << ": the planted entry is gone";
        if (!job.planted.entryLink.empty()) {
            EXPECT_EQ(linkText(tree, job.planted.entry), job.planted.entryLink) << job.label;
        }
        if (job.planted.bulletin) {
            std::string bulletin = readText(tree.display + "/QUIPZ.BBS");
            EXPECT_TRUE(job.planted.status == 0 ? isWholeBulletin(bulletin)
                                                : bulletin == oldBulletin)
                << job.label << ": a bulletin of " << bulletin.size() << " bytes";
        }
        if (job.planted.quipFile) {
            EXPECT_EQ(readText(tree.display + "/QUIPZ.TXT"), quips) << job.label;
        }
    }
}

// A FIFO makes the run write in place; swapped for a link to the sysop's
// file while the run is held after its last look at it, before its open, it
// is refused at the open, and nothing of the sysop's is written.
TEST_F(HostileFolderTest, AFifoSwappedForALinkBetweenTheLookAndTheOpenIsRefused) {
    struct Held {
        std::string label;
        Tree tree;
        std::vector<std::string> outside;
        std::unique_ptr<HeldRun> run;
    };
    std::vector<Held> runs;
    for (Folder folder : {Folder::groupWritable, Folder::sticky}) {
        for (RunAs who : {RunAs::sysop, RunAs::root}) {
            // A parent of its own for each: one held run per parent.
            std::string root = dir.path() + "/" + std::to_string(runs.size()) + "/tree";
            Tree tree = makeTree(root, folder);
            addSysopsFiles(tree, true, false);
            actAs(accounts->neighbour, tree, "mkfifo QUIPZ.BBS");
            std::string label = std::string(nameOf(folder)) + " folder, " + nameOf(who);
            runs.push_back({label, tree, outsideOf(tree),
                            std::make_unique<HeldRun>(tree.display, "", "faccessat2",
                                                      runCommand(who), "QUIPZ.BBS")});
        }
    }
    for (Held& held : runs) {
        ASSERT_TRUE(held.run->held()) << held.label << ": never held at its look";
        actAs(accounts->neighbour, held.tree,
              "rm QUIPZ.BBS && ln -s " + held.tree.home + "/.bashrc QUIPZ.BBS");
    }
    for (Held& held : runs) {
        EXPECT_EQ(held.run->finish(), 5) << held.label;
        EXPECT_EQ(outsideOf(held.tree), held.outside) << held.label;
        EXPECT_EQ(readText(held.tree.home + "/.bashrc"), sysopsRc) << held.label;
        EXPECT_EQ(linkText(held.tree, "QUIPZ.BBS"), "/home/.bashrc") << held.label;
    }
}

// What the sysop puts in the folder still works: links of the sysop's own
// (to the bulletin and to the quip file), followed by the sysop's runs, and
// a bulletin of several names, written in place under all of them where the
// system guards names. A link of the sysop's is not root's to follow, in
// any folder: the account that made it could have made it lead anywhere
// (root's run trusts root's own links, as the sysop's run trusts the
// sysop's).
TEST_F(HostileFolderTest, TheSysopsOwnLinksAreStillFollowed) {
    struct Case {
        const char* name;
        Folder folder;
        RunAs who;
        bool rootsLinks; ///< the links are root's, not the sysop's
        int status;
    };
    const Case cases[] = {
        {"the sysop's links", Folder::groupWritable, RunAs::sysop, false, 0},
        {"the sysop's links", Folder::groupWritable, RunAs::root, false, 5},
        {"root's links", Folder::groupWritable, RunAs::root, true, 0},
        {"the sysop's links", Folder::sticky, RunAs::sysop, false, 0},
        {"the sysop's links", Folder::sticky, RunAs::root, false, 5},
        {"root's links", Folder::sticky, RunAs::root, true, 0},
    };
    struct Started {
        std::string label;
        Tree tree;
        int status;
        StartedRun run;
    };
    std::vector<Started> runs;
    for (const Case& c : cases) {
        Tree tree = makeTree(dir.path() + "/" + std::to_string(runs.size()), c.folder);
        std::string board = tree.home + "/board";
        std::filesystem::create_directory(board);
        own(board, accounts->sysop.uid, accounts->gid, 0755);
        writeFile(board + "/today.bbs", oldBulletin);
        own(board + "/today.bbs", accounts->sysop.uid, accounts->gid, 0664);
        writeFile(board + "/quips.txt", quips);
        own(board + "/quips.txt", accounts->sysop.uid, accounts->gid, 0644);
        std::string links =
            "ln -s " + board + "/today.bbs QUIPZ.BBS && ln -s " + board + "/quips.txt QUIPZ.TXT";
        if (c.rootsLinks) {
            ASSERT_EQ(runInDirectory(tree.display, links).status, 0);
        } else {
            actAs(accounts->sysop, tree, links);
        }
        std::string label =
            std::string(c.name) + ", " + nameOf(c.folder) + " folder, " + nameOf(c.who);
        runs.push_back(
            {label, tree, c.status, startInDirectory(tree.display, "exec " + runCommand(c.who))});
    }
    for (Started& started : runs) {
        RunResult result = finishRun(started.run);
        EXPECT_EQ(result.status, started.status) << started.label << ": " << result.output;
        const std::string board = started.tree.home + "/board";
        std::string bulletin = readText(board + "/today.bbs");
        EXPECT_TRUE(started.status == 0 ? isWholeBulletin(bulletin) : bulletin == oldBulletin)
            << started.label;
        EXPECT_TRUE(std::filesystem::is_symlink(started.tree.display + "/QUIPZ.BBS"))
            << started.label;
        EXPECT_EQ(entries(board), (std::vector<std::string>{"quips.txt", "today.bbs"}))
            << started.label;
    }
}

// Where the kernel guards hard links, the sysop's bulletin of two names in
// the shared folder is written in place, under both. Where the run cannot
// tell (a service that sees no /proc/sys), it cannot tell the sysop's
// second name from one another account gave the sysop's file: the bulletin
// is refused, untouched, and the words say why and what to do.
TEST_F(HostileFolderTest, TheSysopsBulletinOfTwoNamesChangesUnderBoth) {
    for (const char* setting : {"1", ""}) {
        Tree tree = makeTree(dir.path() + "/guard" + setting, Folder::groupWritable);
        addSysopsFiles(tree, true, true);
        std::filesystem::create_hard_link(tree.display + "/QUIPZ.BBS", tree.home + "/today.bbs");
        CapturedRun result = runCapturing(
            tree.display, "exec " + withNamesGuard(tree, setting, runCommand(RunAs::sysop)));
        std::string bulletin = readText(tree.display + "/QUIPZ.BBS");
        EXPECT_EQ(readText(tree.home + "/today.bbs"), bulletin) << "setting '" << setting << "'";
        if (*setting != '\0') {
            EXPECT_EQ(result.status, 0) << "setting '" << setting << "': " << result.output;
            EXPECT_TRUE(isWholeBulletin(bulletin)) << "setting '" << setting << "'";
            EXPECT_EQ(result.errors, "");
            continue;
        }
        EXPECT_EQ(result.status, 5);
        EXPECT_EQ(result.output, bulletinRefused);
        EXPECT_EQ(bulletin, oldBulletin);
        EXPECT_EQ(result.errors,
                  "quipz: 'QUIPZ.BBS': a file of several names in a folder that other accounts "
                  "may write, and whether the system lets any account give a file a name cannot "
                  "be read (/proc/sys/fs/protected_hardlinks): copy the file in its place, or "
                  "let the run read that setting\n");
    }
}

// The words a run adds on standard error for a link it does not follow:
// the entry, the account that made it, what to do.
std::string linkRefusedWords(const std::string& entry, unsigned owner, unsigned run) {
    const std::string account = "account " + std::to_string(run);
    return "quipz: '" + entry + "': a symbolic link made by account " + std::to_string(owner) +
           ", and a run trusts only its own account's (" + account +
           ") and root's: make the link as " + account + ", or copy the file in its place\n";
}

unsigned uidOf(RunAs who) {
    return who == RunAs::sysop ? accounts->sysop.uid : 0;
}

// The display folder in a folder the board's group may write: the
// neighbour renames it and makes one of its own in its place, with a quip
// file of its own and a link to the sysop's .bashrc as the bulletin. The
// sysop's job (and root's) starts in the neighbour's folder; the link is the
// neighbour's, whoever owns the folder, and is not followed.
TEST_F(HostileFolderTest, TheDisplayFolderSwappedByTheNeighbourIsNoWayIn) {
    struct Started {
        RunAs who;
        Tree tree;
        std::vector<std::string> outside;
        std::vector<std::string> oldDisplay;
        std::string label;
        std::unique_ptr<CapturedRun> result;
    };
    std::vector<Started> runs;
    for (RunAs who : {RunAs::sysop, RunAs::root}) {
        Tree tree = makeTree(dir.path() + "/" + std::to_string(runs.size()), Folder::groupWritable);
        own(tree.root, accounts->sysop.uid, accounts->gid, 0775);
        addSysopsFiles(tree, true, true);
        actAs(accounts->neighbour, tree,
              "cd .. && mv display display.old && mkdir display && cd display && "
              "printf '$(id)\\r\\n%.0s' $(seq 100) >QUIPZ.TXT && ln -s " +
                  tree.home + "/.bashrc QUIPZ.BBS");
        runs.push_back({who, tree, outsideOf(tree), snapshot(tree.root + "/display.old"),
                        nameOf(who), nullptr});
    }
    for (Started& started : runs) {
        started.result = std::make_unique<CapturedRun>(
            runCapturing(started.tree.display, "exec " + runCommand(started.who)));
    }
    for (Started& started : runs) {
        const CapturedRun& result = *started.result;
        EXPECT_EQ(result.status, 5) << started.label;
        EXPECT_EQ(result.output, bulletinRefused) << started.label;
        EXPECT_EQ(result.errors,
                  linkRefusedWords("QUIPZ.BBS", accounts->neighbour.uid, uidOf(started.who)))
            << started.label;
        EXPECT_EQ(outsideOf(started.tree), started.outside) << started.label;
        EXPECT_EQ(readText(started.tree.home + "/.bashrc"), sysopsRc) << started.label;
        EXPECT_EQ(snapshot(started.tree.root + "/display.old"), started.oldDisplay)
            << started.label;
        EXPECT_EQ(linkText(started.tree, "QUIPZ.BBS"), "/home/.bashrc") << started.label;
    }
}

// The sysop's own links lead through sub-folders of the shared folder:
// QUIPZ.TXT -> quips/today.txt, QUIPZ.BBS -> out/QUIPZ.BBS. Untouched, the
// sysop's run follows them; once the neighbour has renamed a sub-folder and
// made one of its own with a link to the sysop's private file (or .bashrc)
// in it, that link is the neighbour's and is not followed: no secret in the
// bulletin, nothing of the sysop's written.
TEST_F(HostileFolderTest, ASubFolderBehindTheSysopsLinkSwappedIsNoWayIn) {
    struct Case {
        const char* name;
        const char* swap; ///< the neighbour's commands in the display folder
        int status;
        std::string report;
        std::string refusedEntry;
    };
    const Case cases[] = {
        {"nothing swapped", "", 0, "", ""},
        {"quips swapped, today.txt a link to the secret",
         "mv quips quips.old && mkdir quips && ln -s HOME/secret quips/today.txt", 5,
         quipFileRefused, "today.txt"},
        {"out swapped, QUIPZ.BBS a link to .bashrc",
         "mv out out.old && mkdir out && ln -s HOME/.bashrc out/QUIPZ.BBS", 5, bulletinRefused,
         "QUIPZ.BBS"},
    };
    int made = 0;
    for (const Case& c : cases) {
        Tree tree = makeTree(dir.path() + "/" + std::to_string(made++), Folder::groupWritable);
        actAs(accounts->sysop, tree, "mkdir -m 775 quips out");
        writeFile(tree.display + "/quips/today.txt", quips);
        own(tree.display + "/quips/today.txt", accounts->sysop.uid, accounts->gid, 0644);
        writeFile(tree.display + "/out/QUIPZ.BBS", oldBulletin);
        own(tree.display + "/out/QUIPZ.BBS", accounts->sysop.uid, accounts->gid, 0664);
        actAs(accounts->sysop, tree,
              "ln -s quips/today.txt QUIPZ.TXT && ln -s out/QUIPZ.BBS QUIPZ.BBS");
        std::string swap = c.swap;
        for (std::size_t at; (at = swap.find("HOME")) != std::string::npos;) {
            swap.replace(at, 4, tree.home);
        }
        if (!swap.empty()) {
            actAs(accounts->neighbour, tree, swap);
        }
        std::vector<std::string> outside = outsideOf(tree);
        CapturedRun result = runCapturing(tree.display, "exec " + runCommand(RunAs::sysop));
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.output;
        EXPECT_EQ(result.output, c.report) << c.name;
        EXPECT_EQ(outsideOf(tree), outside) << c.name;
        EXPECT_EQ(readText(tree.home + "/.bashrc"), sysopsRc) << c.name;
        for (const std::string& bulletin :
             {tree.display + "/out/QUIPZ.BBS", tree.display + "/out.old/QUIPZ.BBS"}) {
            if (std::filesystem::exists(bulletin)) {
                EXPECT_EQ(readText(bulletin).find("password"), std::string::npos) << c.name;
            }
        }
        if (c.status == 0) {
            EXPECT_TRUE(isWholeBulletin(readText(tree.display + "/out/QUIPZ.BBS"))) << c.name;
            EXPECT_EQ(result.errors, "") << c.name;
        } else {
            EXPECT_EQ(result.errors, linkRefusedWords(c.refusedEntry, accounts->neighbour.uid,
                                                      accounts->sysop.uid))
                << c.name;
        }
    }
}

// A FIFO of the sysop's own is followed, but with no terminal (cron, a
// service: no one to press Ctrl-C) a run does not wait for its other end
// for good: after the bound of a minute it ends with its report, the words
// for the sysop beside it, and yesterday's bulletin. The runs have no
// controlling terminal (runCapturing starts a session of their own); the
// outer timeout only ends a run this test has failed.
TEST_F(HostileFolderTest, ATrustedFifoWithNoOtherEndEndsTheRunAfterTheBound) {
    struct Case {
        const char* name;
        const char* fifo;
        std::string report;
    };
    const Case cases[] = {
        {"a quip file nobody writes", "QUIPZ.TXT", "Runtime error 152 at 0002:0010.\r\n"},
        {"a bulletin nobody reads", "QUIPZ.BBS", "Runtime error 152 at 0003:0010.\r\n"},
    };
    struct Timed {
        CapturedRun result{};
        double seconds = 0;
    };
    std::vector<Tree> trees;
    std::vector<Timed> timed(std::size(cases));
    std::vector<std::thread> threads;
    for (const Case& c : cases) {
        Tree tree =
            makeTree(dir.path() + "/" + std::to_string(trees.size()), Folder::groupWritable);
        addSysopsFiles(tree, std::string(c.fifo) != "QUIPZ.TXT",
                       std::string(c.fifo) != "QUIPZ.BBS");
        actAs(accounts->sysop, tree, std::string("mkfifo -m 664 ") + c.fifo);
        trees.push_back(tree);
    }
    for (std::size_t i = 0; i < trees.size(); ++i) {
        threads.emplace_back([&, i] {
            auto start = std::chrono::steady_clock::now();
            timed[i].result = runCapturing(trees[i].display,
                                           "exec timeout -s KILL 150 " + runCommand(RunAs::sysop));
            timed[i].seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (std::size_t i = 0; i < trees.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(timed[i].result.status, 152) << c.name;
        EXPECT_EQ(timed[i].result.output, c.report) << c.name;
        EXPECT_EQ(timed[i].result.errors,
                  std::string("quipz: '") + c.fifo +
                      "': no program came to the other end of the FIFO in 60 seconds, and with "
                      "no terminal no one can end the wait: given up\n")
            << c.name;
        EXPECT_GE(timed[i].seconds, 59.0) << c.name;
        EXPECT_LE(timed[i].seconds, 90.0) << c.name;
        EXPECT_EQ(entries(trees[i].display), (std::vector<std::string>{"QUIPZ.BBS", "QUIPZ.TXT"}))
            << c.name;
    }
}

// The new bulletin is private until it is right: created 0600, then given
// the old one's owner, group and mode, and only then written and renamed
// into place. Root's run on the sysop's 0640 bulletin is held as it is
// about to give the new file its owner (the file is root's, 0600: no one
// else may open it), and as it is about to rename it (the sysop's, the
// group's, 0640, whole).
TEST_F(HostileFolderTest, TheNewBulletinIsPrivateUntilItHasItsOwnerAndMode) {
    struct Hold {
        const char* at;
        const char* calls;
        unsigned uid;
        mode_t mode;
    };
    const Hold holds[] = {
        {"its owner given", "fchown", 0, 0600},
        {"its rename", "rename,renameat,renameat2", accounts->sysop.uid, 0640},
    };
    for (const Hold& hold : holds) {
        Tree tree = makeTree(dir.path() + "/" + hold.calls[0] + "/tree", Folder::groupWritable);
        addSysopsFiles(tree, true, true);
        own(tree.display + "/QUIPZ.BBS", accounts->sysop.uid, accounts->gid, 0640);
        HeldRun run(tree.display, "", hold.calls, runCommand(RunAs::root), "", HeldAt::entry);
        ASSERT_TRUE(run.held()) << hold.at << ": never held";
        std::string newFile;
        for (const std::string& name : entries(tree.display)) {
            if (name.rfind(".QUIPZ.BBS.", 0) == 0) {
                newFile = tree.display + "/" + name;
            }
        }
        ASSERT_FALSE(newFile.empty()) << hold.at << ": no new file";
        struct stat status {};
        ASSERT_EQ(stat(newFile.c_str(), &status), 0) << hold.at;
        EXPECT_EQ(status.st_mode & 07777, hold.mode) << hold.at;
        EXPECT_EQ(status.st_uid, hold.uid) << hold.at;
        if (hold.uid != 0) {
            EXPECT_EQ(status.st_gid, accounts->gid) << hold.at;
            EXPECT_TRUE(isWholeBulletin(readText(newFile))) << hold.at;
        }
        EXPECT_EQ(run.finish(), 0) << hold.at;
        ASSERT_EQ(stat((tree.display + "/QUIPZ.BBS").c_str(), &status), 0) << hold.at;
        EXPECT_EQ(status.st_mode & 07777, 0640u) << hold.at;
        EXPECT_EQ(status.st_uid, accounts->sysop.uid) << hold.at;
    }
}

} // namespace
