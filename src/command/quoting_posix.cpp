// Names as a POSIX shell reads them back: plain words as they are, the rest
// in single quotes, with $'...' for what a terminal would act on.

#include "command/quoting.h"
#include "command/quoting_forms.h"

namespace {

// Bytes that a shell takes as part of a word as they are, wherever they
// stand.
bool isPlain(std::uint8_t byte) {
    constexpr std::string_view punctuation = "%+,-./:@_";
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z') ||
           punctuation.find(static_cast<char>(byte)) != punctuation.npos;
}

} // namespace

const char currentFolderPrefix[] = "./";

std::string quotedName(std::string_view name, Quotes quotes) {
    std::span<const std::uint8_t> bytes = bytesOf(name);
    return quotes == Quotes::always || needsQuotes(bytes, isPlain) ? shellQuoted(bytes)
                                                                   : std::string(name);
}
