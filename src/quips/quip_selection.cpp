#include "quips/quip_selection.h"

#include "quips/random_generator.h"
#include "runtime/check_io.h"

std::uint8_t setupLineNumber(std::uint16_t draw) {
    // An even draw moves up to the next odd number, so every pair but the
    // last has two draws and the last has one.
    return static_cast<std::uint8_t>(draw % 2 == 0 ? draw + 1 : draw);
}

QuipPair readQuipPair(LineFile& quipFile, std::uint8_t n) {
    QuipPair pair;
    openForReading(quipFile);
    checkIo(Site::quipOpen);
    for (std::uint8_t line = 1; line <= n; ++line) {
        pair.setup = readLine(quipFile, maxLineLength);
        checkIo(Site::quipReadSetup);
    }
    pair.punch = readLine(quipFile, maxLineLength);
    checkIo(Site::quipReadPunch);
    return pair;
}

QuipPair selectQuipPair(LineFile& quipFile) {
    // The first opening only proves the file is there, before anything is
    // drawn; the pair is read through a second opening from the start.
    openForReading(quipFile);
    checkIo(Site::quipProbeOpen);
    RandomGenerator generator;
    seedFromTimeOfDay(generator);
    return readQuipPair(quipFile, setupLineNumber(drawBelow(generator, quipDrawRange)));
}
