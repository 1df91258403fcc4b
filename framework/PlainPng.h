#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// PNG files of plain 8-bit colour: RGB or RGBA, not interlaced, no
// transparency chunk, standard gamma or none, every chunk intact. GDI+ gives
// such files back byte for byte as stored, so they can be decoded without
// it; starting GDI+ and its codecs costs far more than their pixels.
struct PlainPngPixels {
    int width = 0;
    int height = 0;
    int channels = 0;  // 3 (R, G, B) or 4 (R, G, B, A)
    // The file's scan lines, top-down, each after its one filter byte.
    std::vector<uint8_t> lines;

    size_t RowBytes() const { return static_cast<size_t>(width) * static_cast<size_t>(channels); }
    const uint8_t* Row(int y) const { return lines.data() + static_cast<size_t>(y) * (RowBytes() + 1) + 1; }
};

// The pixels of a plain PNG file; nothing for any other file, which is left
// to GDI+ (including damaged files, so that they fail as they always did).
std::optional<PlainPngPixels> DecodePlainPng(const uint8_t* data, size_t size);
