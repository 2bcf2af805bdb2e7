// Crunched screen images: a compact byte stream of characters, colours, line
// advances and runs, drawn straight into screen memory.
#pragma once

#include "screen/video_buffer.h"

#include <cstdint>

/// Draws the first `length` bytes of the stream at `source` into `target`,
/// with the image's top-left cell at byte position `destination`.
void expandCrunchedImage(const std::uint8_t* source, std::uint16_t destination,
                         std::uint16_t length, VideoBuffer target);
