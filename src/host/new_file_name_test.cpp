/*
 * Checks the making of new file names and their recognition, on strings alone: no file is touched.
 * The first test makes names and hands one back to the recogniser, so the two must agree on the
 * form. The second gives the recogniser names written out by hand, so it rests on nothing the
 * maker does.
 */
#include "host/new_file_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(NewFileName, FollowsItsTargetAndFitsAName) {
    const std::string longest(255, 'L');
    struct Case {
        std::string target;
        std::string prefix; ///< what the new name starts with
    };
    // The longest target keeps 247 characters: 255 less two dots and six drawn characters.
    const Case cases[] = {
        {"QUIPZ.BBS", ".QUIPZ.BBS."},
        {"QUIPZ.TXT", ".QUIPZ.TXT."},
        {"board/QUIPZ.ANS", ".QUIPZ.ANS."},
        {longest, "." + std::string(247, 'L') + "."},
    };
    for (const Case& c : cases) {
        // A fixed seed makes each run draw the same names.
        std::uint64_t state = 1;
        char first[maxNewFileNameLength + 1];
        char second[maxNewFileNameLength + 1];
        makeNewFileName(first, c.target.c_str(), state);
        makeNewFileName(second, c.target.c_str(), state);
        EXPECT_EQ(std::string(first).substr(0, c.prefix.size()), c.prefix) << c.target;
        EXPECT_EQ(std::strlen(first), c.prefix.size() + 6) << c.target;
        EXPECT_TRUE(isNewFileName(first, c.target.c_str())) << first;
        // The first call advanced `state`, so the second draws other characters.
        EXPECT_STRNE(first, second) << c.target;
    }
}

// The sweep removes only what this takes for a new file of its target's.
TEST(NewFileName, TakesOnlyItsOwnForm) {
    struct Case {
        const char* name;
        const char* target;
        bool taken;
    };
    // "sysop" is one character short and "abc1234" one too long; "abc12-" has the right length but
    // a character outside the alphabet.
    const Case cases[] = {
        {".QUIPZ.BBS.abc123", "QUIPZ.BBS", true},  {".QUIPZ.BBS.k1lled", "QUIPZ.BBS", true},
        {".QUIPZ.BBS.sysop", "QUIPZ.BBS", false},  {".QUIPZ.BBS.abc1234", "QUIPZ.BBS", false},
        {".QUIPZ.BBS.abc12-", "QUIPZ.BBS", false}, {".QUIPZ.BBS.abc123", "QUIPZ.TXT", false},
        {".QUIPZ.TXT.abc123", "QUIPZ.TXT", true},  {".quipz.bbs.abc123", "QUIPZ.BBS", false},
        {"QUIPZ.BBS.abc123", "QUIPZ.BBS", false},  {".QUIPZ.BBSXabc123", "QUIPZ.BBS", false},
        {".QUIPZ.BB.abc123", "QUIPZ.BBS", false},  {".QUIPZ.BBS", "QUIPZ.BBS", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isNewFileName(c.name, c.target), c.taken) << c.name << " for " << c.target;
    }
}

} // namespace
