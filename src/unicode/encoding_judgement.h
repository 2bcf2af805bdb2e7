// What text given without an encoding is in, judged by its bytes alone, so
// that the import and the check agree on every entry and every line: text
// in another code page is named, never written or passed as code page 437
// garbled.
#pragma once

#include "unicode/code_page_conversion.h"
#include "unicode/utf8.h"

#include <cstdint>
#include <span>

/// The encoding of `text` (an entry's lines, or one line) given without --encoding.
TextEncoding judgedEncoding(std::span<const std::uint8_t> text);

/// Whether `text`, not UTF-8, shows signs of a European 8-bit code page, never of code page 437.
bool readsAsOtherCodePage(std::span<const std::uint8_t> text);

/// Of two 8-bit code pages judged for parts of one file (its entries, its
/// quips), the one to read the whole file in, which the command to convert
/// it names: Latin-2 is told by letters of its own and Windows-1252 by bytes
/// that are controls in Latin-1, so either names the file better than
/// Latin-1, whose letters read the same in both; Latin-3 is named only
/// where no part reads as another, since Esperanto's letters there are
/// bytes that Latin-1 and Latin-2 write letters with too.
TextEncoding fileEncodingOf(TextEncoding one, TextEncoding other);

/// What a whole file given without --encoding is read in: UTF-8 where it is UTF-8 throughout.
// The import reads a source so, and the check tells a file fit for a
// conversion of the whole file (iconv -f UTF-8) by the same rule, over the
// same bytes, so that a command the check suggests is one that succeeds.
class WholeFileEncoding {
  public:
    /// Takes the file's next bytes.
    void feed(std::span<const std::uint8_t> bytes) { utf8_.feed(bytes); }
    /// UTF-8 where every byte so far is UTF-8, else code page 437, the board's own.
    TextEncoding encoding() const {
        return utf8_.valid() ? TextEncoding::utf8 : TextEncoding::codePage437;
    }

  private:
    Utf8Validator utf8_;
};
