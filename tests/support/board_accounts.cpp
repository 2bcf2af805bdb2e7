/*
 * Gives tests two temporary system users in one shared group, runs shell commands as them, and
 * records folder trees as sortable text for comparing. The suite's setup, as root, builds one
 * Accounts object behind the global pointer; its constructor clears leftovers of ended processes,
 * then makes the group before the users. The uids and gid it looks up feed the setpriv prefix that
 * actAs puts before its commands, so that prefix needs the suite's setup to have run.
 */
#include "board_accounts.h"

#include "run_program.h"
#include "temp_dir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs `command` with the shell; gives its status.
int shell(const std::string& command) {
    return runInDirectory("/", command).status;
}

// Zero means failure, which is unambiguous because it is root's id and no account made here has
// it. stoul stops at the newline after the digits.
unsigned idOf(const std::string& command) {
    RunResult result = runInDirectory("/", command);
    return result.status == 0 ? static_cast<unsigned>(std::stoul(result.output)) : 0;
}

// useradd and groupadd refuse while another of them holds the account files:
// tests that run side by side take turns.
bool retried(const std::string& command) {
    // Any failure is retried, not only a held lock, so a hopeless command gives up after about
    // five seconds of pauses.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (shell(command + " >/dev/null 2>&1") == 0) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

} // namespace

Accounts::Accounts() {
    removeStale();
    const std::string tag = std::to_string(getpid());
    group_ = "qzboard" + tag;
    sysop.name = "qzsysop" + tag;
    neighbour.name = "qznbr" + tag;
    made_ = retried("groupadd --system " + group_);
    for (Account* account : {&sysop, &neighbour}) {
        // After a first failure the && skips the remaining useradd calls.
        made_ = made_ && retried("useradd --system --no-create-home --shell /usr/sbin/nologin "
                                 "--gid " +
                                 group_ + " " + account->name);
        account->uid = idOf("id -u " + account->name);
    }
    gid = idOf("getent group " + group_ + " | cut -d: -f3");
    made_ = made_ && sysop.uid != 0 && neighbour.uid != 0 && gid != 0;
}

void Accounts::removeTagged(const std::string& sysopName, const std::string& neighbourName,
                            const std::string& group) {
    // Users go first, since groupdel refuses a group that is still some user's primary group.
    for (const std::string& user : {neighbourName, sysopName}) {
        if (shell("id -u " + user + " >/dev/null 2>&1") == 0) {
            retried("userdel " + user);
        }
    }
    if (shell("getent group " + group + " >/dev/null") == 0) {
        retried("groupdel " + group);
    }
}

void Accounts::removeStale() {
    std::ifstream groups("/etc/group");
    std::vector<std::string> tags;
    for (std::string line; std::getline(groups, line);) {
        if (line.rfind("qzboard", 0) == 0) {
            // In "qzboard4711:x:998:" the colon is at 11, so 11 - 7 = 4 characters are taken:
            // "4711".
            std::string tag = line.substr(7, line.find(':') - 7);
            // The tag is its maker's process id: while /proc has it, the accounts may belong to a
            // test running alongside and stay.
            if (!tag.empty() && tag.find_first_not_of("0123456789") == std::string::npos &&
                !std::filesystem::exists("/proc/" + tag)) {
                tags.push_back(tag);
            }
        }
    }
    for (const std::string& tag : tags) {
        removeTagged("qzsysop" + tag, "qznbr" + tag, "qzboard" + tag);
    }
}

std::vector<std::string> snapshot(const std::string& root) {
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        struct stat status {};
        // lstat describes a symbolic link itself, not its target, so a replaced link shows.
        lstat(entry.path().c_str(), &status);
        std::string line = entry.path().string() + " " + std::to_string(status.st_mode) + " " +
                           std::to_string(status.st_uid) + " " + std::to_string(status.st_nlink) +
                           " " + std::to_string(status.st_size) + " " +
                           std::to_string(status.st_mtim.tv_sec) + "." +
                           std::to_string(status.st_mtim.tv_nsec);
        if (S_ISREG(status.st_mode)) {
            line += " content " + std::to_string(std::hash<std::string>{}(readText(entry.path())));
        } else if (S_ISLNK(status.st_mode)) {
            line += " -> " + std::filesystem::read_symlink(entry.path()).string();
        }
        lines.push_back(line);
    }
    // Directory iteration has no fixed order; sorting makes equal trees give equal vectors.
    std::sort(lines.begin(), lines.end());
    return lines;
}

Accounts* accounts = nullptr;

void SharedFolderTest::SetUpTestSuite() {
    if (geteuid() == 0 && accounts == nullptr) {
        accounts = new Accounts;
    }
}

void SharedFolderTest::TearDownTestSuite() {
    delete accounts;
    accounts = nullptr;
}

void SharedFolderTest::SetUp() {
    // This must come before the use of accounts, which stays null without root.
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root, to make the accounts with useradd and run as them";
    }
    ASSERT_TRUE(accounts->made()) << "the test accounts could not be made";
}

const char* nameOf(RunAs who) {
    return who == RunAs::sysop ? "as the sysop" : "as root";
}

// Clearing the supplementary groups leaves only the shared group's rights. The trailing space lets
// a command follow directly.
std::string as(const Account& account) {
    return "setpriv --reuid=" + std::to_string(account.uid) +
           " --regid=" + std::to_string(accounts->gid) + " --clear-groups ";
}

std::vector<std::string> outsideOf(const Tree& tree) {
    std::vector<std::string> lines = snapshot(tree.home);
    std::vector<std::string> neighbours = snapshot(tree.neighbours);
    lines.insert(lines.end(), neighbours.begin(), neighbours.end());
    return lines;
}

void actAs(const Account& account, const Tree& tree, const std::string& commands) {
    // Quoting hands the whole text to the account's own sh; unquoted, anything after a && or ;
    // would run as root.
    RunResult result = runInDirectory(tree.display, as(account) + "sh -c " + shellQuoted(commands));
    ASSERT_EQ(result.status, 0) << commands;
}
