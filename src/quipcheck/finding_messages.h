// What quipz-check says of a quip file: the words for what the reading
// (quip_reading.h) found. Every name and every piece of the file in them is
// quoted (quoting.h), and the commands they suggest run as they stand.
#pragma once

#include "quipcheck/quip_reading.h"

#include <string>

/// Where the file checked comes from, which decides how a message tells to
/// fix it: a file of the display folder is fixed where it is, and a file
/// from elsewhere (a packaged collection, such as Debian's fortunes) is
/// never edited but made into a quip file by quipz-import.
enum class QuipFilePlace : std::uint8_t {
    quipFile,      ///< a QUIPZ.TXT, in any case: what a run reads and quipz-import writes
    displayFolder, ///< another file of the current folder, where a run reads its quip file
    elsewhere,     ///< a file of another folder
    standardInput, ///< the check's standard input, which quipz-import reads as "-"
};

/// The message for `finding`, without the "FILE:LINE: " before it. `name`
/// is the file as the commands in the message name it, `place` where it
/// comes from.
std::string findingMessage(const QuipFinding& finding, const std::string& name,
                           QuipFilePlace place = QuipFilePlace::quipFile);

/// Why the quip file `entry` of the current directory was not judged, for a
/// reading whose state is not `read`; with the code a run would end with,
/// where it would fail. `name` is the file as the commands in the message
/// name it ("-" for standard input).
std::string notJudgedMessage(const QuipReading& reading, const std::string& entry,
                             const std::string& name);
