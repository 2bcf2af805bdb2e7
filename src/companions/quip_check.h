// What quipz-check says of a quip file: the words for what the reading
// (quip_reading.h) found. Every name and every piece of the file in them is
// quoted (quoting.h), and the commands they suggest run as they stand.
#pragma once

#include "companions/quip_reading.h"

#include <string>

/// The message for `finding`, without the "FILE:LINE: " before it. `name`
/// is the file as the commands in the message name it.
std::string findingMessage(const QuipFinding& finding, const std::string& name);

/// Why the quip file `entry` of the current directory was not judged, for a
/// reading whose state is not `read`; with the code a run would end with,
/// where it would fail.
std::string notJudgedMessage(const QuipReading& reading, const std::string& entry);
