// Test support: accounts made for a test (useradd, as root), the sysop's and
// a neighbour's in the board's group, as boards commonly share a display
// folder; commands run as them; and what a tree holds, to tell that a run
// changed nothing of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct Account {
    std::string name;
    unsigned uid = 0;
};

// The sysop, a neighbour, and the board's group they share, named after the
// test process so that tests side by side have their own; removed at the
// end of the process, a failed test's too.
class Accounts {
  public:
    Accounts();
    ~Accounts() { remove(); }
    Accounts(const Accounts&) = delete;
    Accounts& operator=(const Accounts&) = delete;

    bool made() const { return made_; }

    Account sysop;
    Account neighbour;
    unsigned gid = 0;

  private:
    void remove() { removeTagged(sysop.name, neighbour.name, group_); }

    static void removeTagged(const std::string& sysopName, const std::string& neighbourName,
                             const std::string& group);
    // The accounts of a test process that ended without removing them (one
    // killed at its timeout): its number runs no process any more.
    static void removeStale();

    std::string group_;
    bool made_ = false;
};

/// Everything of the tree at `root` that a run could change: names, kinds,
/// owners, modes, sizes, times and contents (by their hash, to keep a
/// failure's message short), a line each, sorted.
std::vector<std::string> snapshot(const std::string& root);

/// The accounts of the test process, made at the first test of a
/// SharedFolderTest and removed as the process ends however its tests went.
extern Accounts* accounts;

/// The tests of a folder shared by the accounts: skipped where the test
/// does not run as root, which alone may make accounts and run as them.
class SharedFolderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
};

enum class RunAs : std::uint8_t { sysop, root };

/// "as the sysop" or "as root", for a failure's message.
const char* nameOf(RunAs who);

/// The words that run a command after them as `account`, in the board's
/// group alone.
std::string as(const Account& account);

/// One case's tree: the sysop's home, holding the sysop's private files,
/// the neighbour's folder, and the display folder.
struct Tree {
    std::string root;
    std::string home;
    std::string neighbours;
    std::string display;
};

/// What lies outside the display folder: the sysop's home and the
/// neighbour's folder (snapshot()).
std::vector<std::string> outsideOf(const Tree& tree);

/// Runs shell `commands` in the display folder as `account`, which must
/// succeed.
void actAs(const Account& account, const Tree& tree, const std::string& commands);
