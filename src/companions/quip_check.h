// What quipz-check finds in a quip file: everything that makes a run's
// bulletin other than the sysop meant, read by the run's own rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Finding {
    /// The line it is about, from 1; the first missing line for a short file.
    std::uint64_t line;
    std::string message;
};

struct QuipCheck {
    /// 0 when the file was read; otherwise the code a run would report.
    std::uint8_t code = 0;
    /// When the file could not be read: why, in plain words.
    std::string failure;
    /// The file was read but is binary, not a quip file.
    bool binary = false;
    /// The file was shorter the second time it was read, as a pipe or a file
    /// being written is: what was found would not hold.
    bool changed = false;
    /// In the order of their lines.
    std::vector<Finding> findings;
};

/// Checks the quip file `entry` of the current directory, found and read as
/// a run finds and reads it. `shownName` is how commands in the messages name
/// the file.
QuipCheck checkQuipFile(const std::string& entry, const std::string& shownName);
