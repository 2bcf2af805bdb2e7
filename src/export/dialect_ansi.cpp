// ANSI art: code page 437 and the sequences of the PC's ANSI terminals.
// ESC, the byte that starts them, is one of the text's stand-ins; an ANSI
// file has no pause.

#include "export/dialect.h"

extern const DialectWriter ansiDialect = {
    .begin = writeNothing,
    .text = writeCodePage437Text,
    .colour = writeAnsiColour,
    .clear = writeAnsiClear,
    .pause = writeNothing,
    .end = writeAnsiEnd,
};
