#include "framework/PlainPng.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 8192
#include "stb_image.h"

namespace {
constexpr uint8_t kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
constexpr uint32_t kStandardGamma = 45455;
constexpr size_t kIhdrSize = 13;
// Deflate packs at most about a thousand pixels into a byte; a header
// claiming far more than its bytes can carry is not plain.
constexpr size_t kMaxPixelsPerByte = 4096;

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

bool IsType(const uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

bool PlainHeader(const uint8_t* body, uint32_t length)
{
    const uint8_t depth = body[8];
    const uint8_t colour = body[9];
    return length == kIhdrSize && depth == 8 && (colour == 2 || colour == 6) && body[10] == 0 &&
           body[11] == 0 && body[12] == 0;
}

// Walks every chunk to IEND, checking lengths and check sums, and accepts only
// a plain header first, at least one data chunk and nothing that changes colours.
bool HasPlainChunks(const uint8_t* data, size_t size)
{
    size_t pos = sizeof(kSignature);
    bool header = false;
    bool pixels = false;
    while (size - pos >= 12) {
        const uint32_t length = BigEndian32(data + pos);
        if (length > size - pos - 12)
            return false;
        const uint8_t* type = data + pos + 4;
        const uint8_t* body = type + 4;
        if (crc32(0, type, length + 4) != BigEndian32(body + length))
            return false;
        if (!header && !(IsType(type, "IHDR") && PlainHeader(body, length)))
            return false;
        header = true;
        if (IsType(type, "tRNS") || (IsType(type, "gAMA") && (length != 4 || BigEndian32(body) != kStandardGamma)))
            return false;
        pixels = pixels || IsType(type, "IDAT");
        if (IsType(type, "IEND"))
            return pixels;
        pos += 12 + size_t{length};
    }
    return false;
}

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
}

std::optional<PlainPngPixels> DecodePlainPng(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < sizeof(kSignature) || size > 0x7FFFFFFF ||
        std::memcmp(data, kSignature, sizeof(kSignature)) != 0 || !HasPlainChunks(data, size))
        return std::nullopt;
    const size_t pixelCount = size_t{BigEndian32(data + 16)} * BigEndian32(data + 20);
    if (pixelCount / kMaxPixelsPerByte > size)
        return std::nullopt;
    PlainPngPixels result;
    std::unique_ptr<stbi_uc, StbFree> decoded(stbi_load_from_memory(
        data, static_cast<int>(size), &result.width, &result.height, &result.channels, 0));
    if (!decoded || (result.channels != 3 && result.channels != 4))
        return std::nullopt;
    const size_t count = static_cast<size_t>(result.width) * static_cast<size_t>(result.height) *
                         static_cast<size_t>(result.channels);
    result.bytes.assign(decoded.get(), decoded.get() + count);
    return result;
}
