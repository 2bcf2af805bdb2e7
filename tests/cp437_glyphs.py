"""Code page 437 as the PC's screen draws it, read here apart from the
program: the tests' one reading of a byte's glyph."""

# The PC's glyphs of the bytes below the blank and of DEL; the rest of code
# page 437 is Python's own codec.
LOW_GLYPHS = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
assert len(LOW_GLYPHS) == 32


def glyph_of(byte):
    if byte < 0x20:
        return LOW_GLYPHS[byte]
    if byte == 0x7F:
        return "⌂"
    return bytes([byte]).decode("cp437")
