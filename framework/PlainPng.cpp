#include "framework/PlainPng.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <span>

namespace {
constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr uint32_t kStandardGamma = 45455;
constexpr uint32_t kIhdrSize = 13;
constexpr uint32_t kMaxSide = 16384;
// Deflate packs at most 1032 bytes into one: a header claiming more pixel
// data than that is damaged or hostile, and gets no buffer for it.
constexpr size_t kMaxInflateRatio = 1032;

struct PngLayout {
    uint32_t width = 0;
    uint32_t height = 0;
    int channels = 0;
    std::vector<std::span<const uint8_t>> data;
};

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool IsType(const uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

bool ReadHeader(const uint8_t* body, uint32_t length, PngLayout& layout)
{
    if (length != kIhdrSize || body[8] != 8 || (body[9] != 2 && body[9] != 6) || body[10] != 0 ||
        body[11] != 0 || body[12] != 0)
        return false;
    layout.width = BigEndian32(body);
    layout.height = BigEndian32(body + 4);
    layout.channels = body[9] == 6 ? 4 : 3;
    return layout.width != 0 && layout.height != 0 && layout.width <= kMaxSide &&
           layout.height <= kMaxSide;
}

bool ChangesColours(const uint8_t* type, const uint8_t* body, uint32_t length)
{
    return IsType(type, "tRNS") ||
           (IsType(type, "gAMA") && (length != 4 || BigEndian32(body) != kStandardGamma));
}

// Walks every chunk to IEND, checking lengths and check sums: a plain header
// first, at least one data chunk and nothing that changes colours.
bool ReadChunks(const uint8_t* data, size_t size, PngLayout& layout)
{
    size_t pos = sizeof(kSignature);
    while (size - pos >= 12) {
        const uint32_t length = BigEndian32(data + pos);
        if (length > size - pos - 12)
            return false;
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = type + 4;
        if (crc32(0, type, length + 4) != BigEndian32(body + length))
            return false;
        if (pos == sizeof(kSignature) && !(IsType(type, "IHDR") && ReadHeader(body, length, layout)))
            return false;
        if (ChangesColours(type, body, length))
            return false;
        if (IsType(type, "IDAT"))
            layout.data.emplace_back(body, length);
        if (IsType(type, "IEND"))
            return !layout.data.empty();
        pos += 12 + size_t{length};
    }
    return false;
}

// Inflates the data chunks into exactly `out`: no more, no less.
bool Inflate(const std::vector<std::span<const uint8_t>>& chunks, std::vector<uint8_t>& out)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int status = Z_OK;
    for (size_t i = 0; i < chunks.size() && status == Z_OK; ++i) {
        stream.next_in = const_cast<Bytef*>(chunks[i].data());
        stream.avail_in = static_cast<uInt>(chunks[i].size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_BUF_ERROR && stream.avail_in == 0 && stream.avail_out != 0)
            status = Z_OK;
    }
    const bool whole = status == Z_STREAM_END && stream.avail_out == 0;
    inflateEnd(&stream);
    return whole;
}

uint8_t Paeth(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// One row's filter undone in place: `row` holds `length` bytes of `pixel`
// bytes each, `prior` the row above, already undone (zeros above the first).
struct RowFilter {
    uint8_t* row;
    const uint8_t* prior;
    size_t length;
    size_t pixel;
};

void UndoSub(const RowFilter& f)
{
    for (size_t i = f.pixel; i < f.length; ++i)
        f.row[i] = static_cast<uint8_t>(f.row[i] + f.row[i - f.pixel]);
}

void UndoUp(const RowFilter& f)
{
    for (size_t i = 0; i < f.length; ++i)
        f.row[i] = static_cast<uint8_t>(f.row[i] + f.prior[i]);
}

void UndoAverage(const RowFilter& f)
{
    for (size_t i = 0; i < f.length; ++i) {
        const int left = i >= f.pixel ? f.row[i - f.pixel] : 0;
        f.row[i] = static_cast<uint8_t>(f.row[i] + (left + f.prior[i]) / 2);
    }
}

void UndoPaeth(const RowFilter& f)
{
    for (size_t i = 0; i < f.length; ++i) {
        const bool first = i < f.pixel;
        const uint8_t predicted = Paeth(first ? 0 : f.row[i - f.pixel], f.prior[i],
                                        first ? 0 : f.prior[i - f.pixel]);
        f.row[i] = static_cast<uint8_t>(f.row[i] + predicted);
    }
}

bool Unfilter(uint8_t type, const RowFilter& filter)
{
    switch (type) {
    case 0: return true;
    case 1: UndoSub(filter); return true;
    case 2: UndoUp(filter); return true;
    case 3: UndoAverage(filter); return true;
    case 4: UndoPaeth(filter); return true;
    default: return false;
    }
}
}

std::optional<PlainPngPixels> DecodePlainPng(const uint8_t* data, size_t size)
{
    PngLayout layout;
    if (data == nullptr || size < sizeof(kSignature) ||
        std::memcmp(data, kSignature, sizeof(kSignature)) != 0 || !ReadChunks(data, size, layout))
        return std::nullopt;
    const size_t rowBytes = size_t{layout.width} * static_cast<size_t>(layout.channels);
    const size_t scanLineBytes = (rowBytes + 1) * layout.height;
    if (scanLineBytes / kMaxInflateRatio > size)
        return std::nullopt;
    std::vector<uint8_t> scanLines(scanLineBytes);
    if (!Inflate(layout.data, scanLines))
        return std::nullopt;
    PlainPngPixels result{static_cast<int>(layout.width), static_cast<int>(layout.height),
                          layout.channels, std::move(scanLines)};
    const std::vector<uint8_t> zeros(rowBytes);
    for (int y = 0; y < result.height; ++y) {
        uint8_t* row = result.lines.data() + static_cast<size_t>(y) * (rowBytes + 1);
        const uint8_t* prior = y == 0 ? zeros.data() : row - rowBytes;
        if (!Unfilter(row[0], {row + 1, prior, rowBytes, static_cast<size_t>(layout.channels)}))
            return std::nullopt;
    }
    return result;
}
