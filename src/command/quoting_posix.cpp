// Names as a POSIX shell reads them back: plain words as they are, the rest
// in single quotes, with $'...' for what a terminal would act on.

#include "command/quoting.h"
#include "command/quoting_forms.h"

// What a shell takes as part of a word besides letters and digits.
constexpr std::string_view plainPunctuation = "%+,-./:@_";

const char currentFolderPrefix[] = "./";

std::string quotedName(std::string_view name, Quotes quotes) {
    std::span<const std::uint8_t> bytes = bytesOf(name);
    return quotes == Quotes::always || needsQuotes(bytes, plainPunctuation) ? shellQuoted(bytes)
                                                                            : std::string(name);
}
