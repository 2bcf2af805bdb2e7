// The companions as built, in a display folder shared with another account:
// the sysop's and a neighbour's, made for the test (useradd, as root), in the
// board's group. The folder a companion is given a name in (quips/, export/)
// is swapped by the neighbour for a link to the sysop's home: a run of the
// companion as the sysop or as root reads nothing of the sysop's private
// files into an output the group can read, writes nothing into the home,
// and says which folder it could not enter. The sysop's own link to a
// folder, /dev/stdout as the output and a lower-case name still work.

#include "board_accounts.h"
#include "e2e_fixture.h"
#include "quip_lines.h"
#include "run_program.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string checkBinary = built.check;
const std::string viewBinary = built.view;
const std::string importBinary = built.import;

// A fortune file of 60 quips, the sysop's collection.
std::string collection(const std::string& word) {
    std::string text;
    for (int i = 1; i <= 60; ++i) {
        text += word + " setup " + std::to_string(i) + "\npunch " + std::to_string(i) + "\n%\n";
    }
    return text;
}

const std::string sysopsSecret = "the sysop's password\n";
const std::string bulletin = "@CLS@@0E@the board's bulletin\r\n";

void own(const std::string& path, unsigned uid, mode_t mode) {
    ASSERT_EQ(lchown(path.c_str(), uid, accounts->gid), 0) << path;
    if (!std::filesystem::is_symlink(path)) {
        ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
}

void sysopsFile(const std::string& path, const std::string& content, mode_t mode) {
    writeFile(path, content);
    own(path, accounts->sysop.uid, mode);
}

void sysopsFolder(const std::string& path) {
    std::filesystem::create_directories(path);
    own(path, accounts->sysop.uid, 0755);
}

// One case's tree: the sysop's home, holding private files under the names
// the companions are given; the neighbour's folder; and the display folder,
// the sysop's and writable by the board's group, holding the sysop's quips/
// and export/ folders.
Tree makeTree(const std::string& root) {
    Tree tree{root, root + "/home", root + "/neighbour", root + "/display"};
    std::filesystem::create_directories(tree.root);
    chmod(tree.root.c_str(), 0755);
    sysopsFolder(tree.home);
    // What the swapped folder would lead to: the sysop's private files
    // under the very names the companions are given.
    sysopsFile(tree.home + "/collection.txt", collection("private"), 0600);
    sysopsFile(tree.home + "/QUIPZ.TXT", quipLines({{1, sysopsSecret}}), 0600);
    sysopsFile(tree.home + "/secret", sysopsSecret, 0600);
    std::filesystem::create_directories(tree.neighbours);
    own(tree.neighbours, accounts->neighbour.uid, 0755);
    sysopsFolder(tree.display);
    own(tree.display, accounts->sysop.uid, 0775);
    sysopsFile(tree.display + "/QUIPZ.BBS", bulletin, 0664);
    sysopsFile(tree.display + "/QUIPZ.TXT", quipLines(), 0664);
    sysopsFolder(tree.display + "/quips");
    sysopsFile(tree.display + "/quips/collection.txt", collection("board"), 0644);
    sysopsFile(tree.display + "/quips/QUIPZ.TXT", quipLines(), 0644);
    sysopsFolder(tree.display + "/export");
    return tree;
}

class HostileCompanionsTest : public SharedFolderTest {
  protected:
    void SetUp() override {
        SharedFolderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The programs, copied where the accounts may run them.
        chmod(dir.path().c_str(), 0755);
        for (const std::string& binary : {checkBinary, viewBinary, importBinary}) {
            std::filesystem::copy_file(binary, copyOf(binary));
            chmod(copyOf(binary).c_str(), 0755);
        }
    }
    // Where the program `binary` was copied to.
    std::string copyOf(const std::string& binary) const {
        return dir.path() + binary.substr(binary.rfind('/'));
    }
    // The companion `binary` (or "sh") with `arguments`, run in the display
    // folder.
    CapturedRun run(const Tree& tree, RunAs who, const std::string& binary,
                    const std::string& arguments) {
        std::string command = binary == "sh" ? binary : programCommand(copyOf(binary));
        return runCapturing(tree.display, "exec " +
                                              (who == RunAs::sysop ? as(accounts->sysop) : "") +
                                              command + " " + arguments);
    }
    ScratchDir dir;
};

struct SwapCase {
    const char* name;
    const char* folder; ///< the folder the neighbour swaps for a link to the home
    const std::string& binary;
    std::string arguments;
    int status;
    std::string says; ///< on standard error
};

// The neighbour renames the sysop's folder and puts a link to the sysop's
// home in its place: the companion walks its name's folders one by one and
// follows no link of the neighbour's, so the sysop's private files stay
// unread (the day's file and the export, which the group may read, hold
// nothing of them) and nothing is written into the home.
TEST_F(HostileCompanionsTest, AFolderSwappedForALinkIsNeverFollowed) {
    const SwapCase cases[] = {
        {"quipz-import -o QUIPZ.TXT quips/collection.txt", "quips", importBinary,
         "--date 2027-01-01 -o QUIPZ.TXT quips/collection.txt", 2,
         "quipz-import: quips/collection.txt: its folder cannot be entered: 'quips': "},
        {"quipz-view --ansi -o export/QUIPZ.ANS", "export", viewBinary,
         "--ansi -o export/QUIPZ.ANS", 1, "quipz-view: export/: 'export': "},
        {"quipz-check quips/QUIPZ.TXT", "quips", checkBinary, "quips/QUIPZ.TXT", 2,
         "quipz-check: quips/: 'quips': "},
    };
    // The refusal in words: what the entry is, whose, and what to do.
    const std::string link = "a symbolic link made by account " +
                             std::to_string(accounts->neighbour.uid) + ", and a run trusts only ";
    int made = 0;
    for (const SwapCase& c : cases) {
        for (RunAs who : {RunAs::sysop, RunAs::root}) {
            std::string label = std::string(c.name) + ", " + nameOf(who);
            Tree tree = makeTree(dir.path() + "/" + std::to_string(made++));
            actAs(accounts->neighbour, tree,
                  std::string("mv ") + c.folder + " " + c.folder + ".old && ln -s " + tree.home +
                      " " + c.folder);
            std::vector<std::string> outside = outsideOf(tree);
            CapturedRun result = run(tree, who, c.binary, c.arguments);
            EXPECT_EQ(result.status, c.status) << label << ": " << result.errors;
            EXPECT_NE(result.errors.find(c.says + link), std::string::npos)
                << label << ": " << result.errors;
            EXPECT_NE(result.errors.find("make the link as account"), std::string::npos)
                << label << ": " << result.errors;
            EXPECT_EQ(result.errors.find("private"), std::string::npos) << label;
            EXPECT_EQ(result.errors.find(sysopsSecret), std::string::npos) << label;
            EXPECT_EQ(outsideOf(tree), outside) << label << ": the sysop's home changed";
            EXPECT_EQ(readText(tree.display + "/QUIPZ.TXT"), quipLines()) << label;
        }
    }
}

struct FifoCase {
    const char* name;
    const char* fifo; ///< the entry of the display folder the FIFO is made as
    const std::string& binary;
    std::string arguments;
    int status;
};

// Every place a companion reads or writes: the check's quip file, the
// view's display file and output, the import's source and output.
std::vector<FifoCase> fifoCases() {
    return {
        {"quipz-check", "QUIPZ.TXT", checkBinary, "", 2},
        {"quipz-view", "QUIPZ.BBS", viewBinary, "--ansi", 2},
        {"quipz-view -o", "QUIPZ.ANS", viewBinary, "--ansi -o QUIPZ.ANS", 1},
        {"quipz-import SOURCE", "feed.txt", importBinary, "-o QUIPZ.TXT feed.txt", 2},
        {"quipz-import -o", "day.txt", importBinary, "-o day.txt quips/collection.txt", 2},
    };
}

// A FIFO the neighbour makes where a companion reads or writes, mode 666,
// would hold a daily job for good: it is refused at once, as the sysop and
// as root, with its owner and what to do; the sysop's files stay.
TEST_F(HostileCompanionsTest, AFifoOfAnotherAccountIsRefusedInWords) {
    int made = 0;
    for (const FifoCase& c : fifoCases()) {
        for (RunAs who : {RunAs::sysop, RunAs::root}) {
            std::string label = std::string(c.name) + ", " + nameOf(who);
            Tree tree = makeTree(dir.path() + "/" + std::to_string(made++));
            actAs(accounts->neighbour, tree,
                  std::string("rm -f ") + c.fifo + " && mkfifo -m 666 " + c.fifo);
            CapturedRun result = run(tree, who, c.binary, c.arguments);
            EXPECT_EQ(result.status, c.status) << label << ": " << result.errors;
            EXPECT_NE(result.errors.find(std::string("'") + c.fifo + "': a FIFO made by account " +
                                         std::to_string(accounts->neighbour.uid)),
                      std::string::npos)
                << label << ": " << result.errors;
            EXPECT_NE(result.errors.find("or put a file in its place"), std::string::npos)
                << label << ": " << result.errors;
            if (std::string(c.fifo) != "QUIPZ.TXT") {
                EXPECT_EQ(readText(tree.display + "/QUIPZ.TXT"), quipLines()) << label;
            }
        }
    }
}

// The sysop's own FIFO, which no program opens at the other end: with no
// terminal (cron, a service), no one could end the wait, so each companion
// gives it up after the bound (a minute) and says so. The runs wait side by
// side.
TEST_F(HostileCompanionsTest, AWaitOnAFifoWithoutATerminalEndsAtTheBound) {
    struct Started {
        std::string label;
        int status;
        StartedRun run;
    };
    std::vector<Started> runs;
    int made = 0;
    for (const FifoCase& c : fifoCases()) {
        Tree tree = makeTree(dir.path() + "/" + std::to_string(made++));
        actAs(accounts->sysop, tree, std::string("rm -f ") + c.fifo + " && mkfifo " + c.fifo);
        // Standard error with the output, for the words; a guard of its own
        // against a wait that never ends.
        runs.push_back(
            {c.name, c.status,
             startInDirectory(tree.display, "exec 2>&1 " + as(accounts->sysop) + "timeout 150 " +
                                                programCommand(copyOf(c.binary)) + " " +
                                                c.arguments)});
    }
    for (Started& started : runs) {
        RunResult result = finishRun(started.run);
        EXPECT_EQ(result.status, started.status) << started.label << ": " << result.output;
        EXPECT_NE(result.output.find("no program came to the other end of the FIFO in 60 seconds"),
                  std::string::npos)
            << started.label << ": " << result.output;
    }
}

// What the sysop sets up still works, as the sysop and as root: a link of
// the run's own account to a folder of the sysop's, the export to
// /dev/stdout, and a name given in capitals for a file that the folder
// holds in lower case.
TEST_F(HostileCompanionsTest, TheSysopsOwnSetupsStillWork) {
    int made = 0;
    for (RunAs who : {RunAs::sysop, RunAs::root}) {
        Tree tree = makeTree(dir.path() + "/" + std::to_string(made++));
        std::string board = tree.home + "/board";
        sysopsFolder(board);
        sysopsFile(board + "/collection.txt", collection("linked"), 0644);
        actAs(accounts->sysop, tree, "mv quips/QUIPZ.TXT quips/quipz.txt");
        std::string link = "ln -s " + board + " linked";
        if (who == RunAs::sysop) {
            actAs(accounts->sysop, tree, link);
        } else {
            ASSERT_EQ(runInDirectory(tree.display, link).status, 0);
        }

        CapturedRun import =
            run(tree, who, importBinary, "--date 2027-01-01 -o QUIPZ.TXT linked/collection.txt");
        EXPECT_EQ(import.status, 0) << nameOf(who) << ": " << import.errors;
        EXPECT_NE(readText(tree.display + "/QUIPZ.TXT").find("linked setup"), std::string::npos)
            << nameOf(who);

        // Standard output a pipe of the account's own, as its shell makes it.
        CapturedRun view = run(tree, who, "sh",
                               "-c " + shellQuoted(programCommand(copyOf(viewBinary)) +
                                                   " --ansi -o /dev/stdout | cat"));
        EXPECT_EQ(view.status, 0) << nameOf(who) << ": " << view.errors;
        EXPECT_NE(view.output.find("the board's bulletin"), std::string::npos) << nameOf(who);

        CapturedRun exported = run(tree, who, viewBinary, "--ansi -o linked/QUIPZ.ANS");
        EXPECT_EQ(exported.status, 0) << nameOf(who) << ": " << exported.errors;
        EXPECT_TRUE(fileExists(board + "/QUIPZ.ANS")) << nameOf(who);

        CapturedRun check = run(tree, who, checkBinary, "quips/QUIPZ.TXT");
        EXPECT_EQ(check.status, 0) << nameOf(who) << ": " << check.errors;
    }
}

// A display folder with the setgid bit, writable by the board's group: the
// sysop's first export makes QUIPZ.ANS readable and writable by the group
// (there is no old file to take the mode from), so that the neighbour's
// export the next day replaces it, and the sysop's after that; each keeps
// the mode and the folder's group. The run's new bulletin there keeps the
// umask's mode.
TEST_F(HostileCompanionsTest, ANewOutputInAGroupsSetgidFolderIsTheGroupsToReplace) {
    Tree tree = makeTree(dir.path() + "/setgid");
    ASSERT_EQ(chmod(tree.display.c_str(), 02775), 0);
    const std::string runs[] = {"the sysop's first", "the neighbour's", "the sysop's again"};
    for (const std::string& label : runs) {
        const Account& account = label == "the neighbour's" ? accounts->neighbour : accounts->sysop;
        CapturedRun exported = runCapturing(tree.display, "umask 022 && exec " + as(account) +
                                                              programCommand(copyOf(viewBinary)) +
                                                              " --ansi -o QUIPZ.ANS");
        EXPECT_EQ(exported.status, 0) << label << ": " << exported.errors;
        struct stat status {};
        ASSERT_EQ(stat((tree.display + "/QUIPZ.ANS").c_str(), &status), 0) << label;
        EXPECT_EQ(status.st_mode & 07777, 0664u) << label;
        EXPECT_EQ(status.st_gid, accounts->gid) << label;
        EXPECT_EQ(status.st_uid, account.uid) << label;
    }
}

} // namespace
