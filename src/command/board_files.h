// The files a run keeps in its display folder: the quip file it reads and
// the bulletin it writes. Each companion program writes only its own kind
// of file, so that a slip of its output name never replaces the other one.
#pragma once

#include <string>

/// The quip file a run reads, which quipz-import writes.
inline constexpr const char* quipFileName = "QUIPZ.TXT";
/// The bulletin a run writes, which quipz-view reads.
inline constexpr const char* bulletinFileName = "QUIPZ.BBS";

/// Whether `entry` of the current directory is the folder's `boardFile`
/// (quipFileName or bulletinFileName) as a run finds it: that name in any
/// letter case, or the same file under another name or through a link.
bool isBoardFile(const std::string& entry, const char* boardFile);
