// Test support: the text of a quip file, made to order.
#pragma once

#include "bulletin/bulletin_layout.h"

#include <cstddef>
#include <map>
#include <string>

/// `count` lines "quip line N", each ended by CR LF, with the lines in
/// `changed` replaced by what it holds for them.
inline std::string quipLines(const std::map<int, std::string>& changed = {}, int count = 100) {
    std::string content;
    for (int line = 1; line <= count; ++line) {
        auto found = changed.find(line);
        content +=
            (found != changed.end() ? found->second : "quip line " + std::to_string(line)) + "\r\n";
    }
    return content;
}

/// A line of `bytes` bytes (at least 12) that a run shows in at most 70
/// columns of the caller's row, up to its 80th byte: three colour codes,
/// which take no column, and then `fill`.
inline std::string codedLine(std::size_t bytes, char fill) {
    return "@0C@@0A@@07@" + std::string(bytes - 12, fill);
}

/// Whether `bulletin` is a whole one as a run writes it: its first line and
/// its last, and nothing of an older, longer one behind it.
inline bool isWholeBulletin(const std::string& bulletin) {
    return bulletin.size() > bulletinBaseSize && bulletin.substr(0, 12) == "@CLS@@07@ \r\n" &&
           bulletin.substr(bulletin.size() - 14) == " @PAUSE@@07@\r\n";
}
