/*
 * Checks the errno mapping in both directions against report codes written as plain numbers, so a
 * changed constant in the program cannot change the expectation with it. The first test goes from
 * error number and direction to code; the second starts from a code, takes its error number and
 * sends that back through ioCodeForErrno.
 */
#include "host/errno_codes_posix.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrnoCodes, MeanWhatTheReportSays) {
    struct Case {
        int error;
        IoDirection direction;
        std::uint8_t code;
    };
    // EIO stands here twice because the direction alone decides its code: 161 for a read, 160 for
    // a write.
    const Case cases[] = {
        {ENOENT, IoDirection::reading, 2},      {ENOTDIR, IoDirection::reading, 3},
        {ELOOP, IoDirection::reading, 3},       {ENAMETOOLONG, IoDirection::writing, 3},
        {EMFILE, IoDirection::reading, 4},      {ENFILE, IoDirection::writing, 4},
        {EACCES, IoDirection::writing, 5},      {EPERM, IoDirection::writing, 5},
        {EISDIR, IoDirection::reading, 5},      {ETXTBSY, IoDirection::writing, 5},
        {ENOSPC, IoDirection::writing, 101},    {EDQUOT, IoDirection::writing, 101},
        {EFBIG, IoDirection::writing, 101},     {EROFS, IoDirection::writing, 150},
        {ENOMEDIUM, IoDirection::reading, 152}, {ENXIO, IoDirection::reading, 152},
        {ENODEV, IoDirection::writing, 152},    {EIO, IoDirection::reading, 161},
        {EIO, IoDirection::writing, 160},       {EINVAL, IoDirection::reading, 162},
        {EBADF, IoDirection::writing, 162},     {ETIMEDOUT, IoDirection::reading, 152},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ioCodeForErrno(c.error, c.direction), c.code) << "errno " << c.error;
    }
}

// A message names the code it stands for: the error number it is made from
// is read back as that code. The general failure has no number of its own.
TEST(ErrnoCodes, TheWordsOfACodeNameThatCode) {
    struct Case {
        std::uint8_t code;
        IoDirection direction;
    };
    const Case cases[] = {
        {2, IoDirection::reading},   {3, IoDirection::reading},   {4, IoDirection::reading},
        {5, IoDirection::writing},   {101, IoDirection::writing}, {150, IoDirection::writing},
        {152, IoDirection::reading}, {160, IoDirection::writing}, {161, IoDirection::reading},
    };
    for (const Case& c : cases) {
        int error = errnoForCode(c.code);
        // 0 means that no error number names the code, so a lost row is reported as such beside
        // the mismatch it causes below.
        EXPECT_NE(error, 0) << "code " << int{c.code};
        EXPECT_EQ(ioCodeForErrno(error, c.direction), c.code) << "code " << int{c.code};
    }
    // Kept out of the loop because it does not come back: ioCodeForErrno turns EIO into 160 or
    // 161.
    EXPECT_EQ(errnoForCode(162), EIO);
    EXPECT_EQ(errnoForCode(32), 0);
}

} // namespace
