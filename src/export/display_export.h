// A display file written out for boards that read other codes than the
// board's "@" codes, and for the terminals of today. Every format shows the
// same cells as the display file: each character with the colours the file
// gives it at that point, the screen cleared where the file clears it, a
// pause where it pauses (where the format has one).
#pragma once

#include "export/dialect.h"
#include "textmode/video_buffer.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// A format of the export: one row of the table of formats. Adding a format
/// is a dialect in a file of its own, export/dialect_NAME.cpp, which
/// defines NAMEDialect (the build declares it), and its row in
/// display_export.cpp.
struct ExportFormat {
    const char* name; ///< as the command line names it, in any letter case
    /// The SAUCE FileType of the format's record (see sauce.h), or 0 for a
    /// format that boards show a record of to their callers, which has none.
    std::uint8_t sauceFileType;
    const char* help; ///< what quipz-view's usage says of it
    const DialectWriter* dialect;
    /// Whether the format shows the day's date (ExportSettings::date).
    bool dated = false;
    /// Whether the format has a form of only its element, for a page of the
    /// board's own (ExportSettings::fragment).
    bool fragments = false;
};

/// The formats, in the order usage and messages list them.
std::span<const ExportFormat> exportFormats();

/// The format called `name` on the command line ("ansi", "pcboard", "pipe",
/// "ctrl-a", "utf8", "html"), in any letter case; nullptr for none.
const ExportFormat* exportFormatNamed(std::string_view name);

/// The formats' names as a message lists them: "ansi, pcboard, ..., utf8".
std::string exportFormatNames();

struct ExportedFile {
    std::vector<std::uint8_t> bytes;
    /// The rows the picture takes on an 80-column screen: from the top, or
    /// from the clear before it, to the lowest row anything is drawn in, the
    /// most of any clear's screen; a screen that scrolls counted whole.
    std::size_t rows = 0;
};

/// The display file `file` written by `format`'s dialect, without a SAUCE record (sauce.h).
//
// Each dialect (dialect_NAME.cpp) writes every code of the file as its
// own, or nothing where it has none (no pause in ansi and utf8); carriage
// returns and line feeds as they are; and the text never as a code of the
// format: a byte that would start one is followed by a code that changes
// nothing, or written as a stand-in, as is a byte a caller's terminal acts
// on. Each sets the colours back at the end.
ExportedFile exportDisplayFile(std::span<const std::uint8_t> file, const ExportFormat& format,
                               const ExportSettings& settings = {});
