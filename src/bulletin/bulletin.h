// The bulletin: the colour display file that the board shows its callers.
#pragma once

#include "bulletin/bulletin_layout.h"
#include "quips/quip_selection.h"
#include "textfile/line_file.h"

#include <cstddef>
#include <span>

/// Which quip line, if any, stands inside a bulletin line.
enum class QuipSlot : std::uint8_t { none, setup, punch };

/// One line of the bulletin: fixed bytes, the quip line of `slot`, fixed
/// bytes, and the line end.
struct BulletinLine {
    std::span<const std::uint8_t> before;
    QuipSlot slot;
    std::span<const std::uint8_t> after;
};

/// The 23 lines, in order.
extern const std::array<BulletinLine, bulletinLineCount> bulletinLines;

/// The title art's rows: 10 of 54 characters and one of 37, each a blank or
/// a block character.
inline constexpr std::size_t titleArtRows = 11;
extern const std::array<std::span<const std::uint8_t>, titleArtRows> titleArt;

/// The quip lines a bulletin holds.
struct BulletinQuip {
    std::span<const std::uint8_t> setup;
    std::span<const std::uint8_t> punch;
};

/// Reads `file` back as writeBulletin writes it: true, with its quip lines in
/// `quip`, when it is the 23 lines, each ended by CR LF and each the fixed
/// bytes around its quip line; false for any other file.
bool readBulletinQuip(std::span<const std::uint8_t> file, BulletinQuip& quip);

/// Starts the bulletin's new content through `bulletinFile` (closed, bound
/// to the bulletin's name; see createForWriting) and writes its 23 lines with
/// `pair`'s setup and punch lines unchanged. Tests after the create and after
/// each line; a failure ends the run. Leaves the file open for writing; its
/// close stores what is not yet stored and puts the new bulletin in the old
/// one's place.
void writeBulletin(LineFile& bulletinFile, const QuipPair& pair);

/// A run's work on its files: reads today's pair from `quipFile` (see
/// selectQuipPair), writes the bulletin through `bulletinFile` (see
/// writeBulletin), then closes the quip file and the bulletin, whose close
/// puts the new bulletin in place. Both come closed and bound to their
/// names. A failure at any step ends the run.
void makeBulletin(LineFile& quipFile, LineFile& bulletinFile);
