/*
 * Writes image fixtures for tests and captures screen pixels. PNGs of given pixels go through
 * GDI+, and PNG and BMP byte streams are assembled by hand for variants an encoder will not write.
 * Screen captures pass through a `PixelCanvas`, a 32-bit DIB read back as 0x00RRGGBB. GDI+ is
 * started on first use by a function-local static. PNG lengths and checksums are written
 * big-endian, BMP header fields little-endian.
 */
#include "support/ImageFiles.h"

#include "framework/Gdi.h"

#include <objidl.h>
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}
#include <gdiplus.h>
#include <zlib.h>

namespace {
// Passed to `Bitmap::Save` as the encoder to use.
const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

void StartGdiplus()
{
    // The lambda runs once, on the first call. Its token is discarded and its result is not
    // checked.
    static const bool started = [] {
        ULONG_PTR token = 0;
        Gdiplus::GdiplusStartupInput input;
        return Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }();
    (void)started;
}

// Writes the low `bytes` bytes, lowest first. For example, 0x00C80010 with 3 bytes gives 10 00 C8.
void PutLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Highest byte first. For example, 13 gives 00 00 00 0D.
void PutBigEndian32(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}
}

bool WritePng(const std::wstring& path, int width, int height, const std::vector<uint32_t>& argb,
              bool withAlpha)
{
    StartGdiplus();
    // Without alpha a 24-bit bitmap is used, so the alpha bytes of `argb` do not reach the file.
    Gdiplus::Bitmap bitmap(width, height,
                           withAlpha ? PixelFormat32bppARGB : PixelFormat24bppRGB);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, Gdiplus::Color(argb[static_cast<size_t>(y * width + x)]));
    return bitmap.Save(path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
}

std::string MakePngFile(const std::vector<PngChunk>& chunks)
{
    // The fixed 8-byte PNG signature. Only the given chunks follow it, so callers must supply IEND
    // themselves.
    std::string out = "\x89PNG\r\n\x1a\n";
    for (const PngChunk& chunk : chunks) {
        PutBigEndian32(out, static_cast<uint32_t>(chunk.body.size()));
        const std::string typed = chunk.type + chunk.body;
        out += typed;
        // The CRC covers the type and body but not the length, and it is computed afresh for each
        // chunk.
        PutBigEndian32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                        static_cast<uInt>(typed.size()))));
    }
    return out;
}

PngChunk PngHeader(int width, int height, int depth, int colourType, int interlace)
{
    std::string body;
    PutBigEndian32(body, static_cast<uint32_t>(width));
    PutBigEndian32(body, static_cast<uint32_t>(height));
    // Completes the 13-byte IHDR body: depth, colour type, compression 0, filter 0, then
    // interlace.
    body += {static_cast<char>(depth), static_cast<char>(colourType), 0, 0,
             static_cast<char>(interlace)};
    return {"IHDR", body};
}

PngChunk PngData(const std::string& scanLines)
{
    // `compressBound` gives the worst-case size. `compress` overwrites `size` with the actual
    // length, and the buffer is trimmed to it.
    uLongf size = compressBound(static_cast<uLong>(scanLines.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(scanLines.data()), static_cast<uLong>(scanLines.size()));
    packed.resize(size);
    return {"IDAT", packed};
}

std::string MakeBmp24(int width, int height, const std::vector<uint32_t>& rgb)
{
    // Rows are padded to a multiple of 4 bytes. For example, width 5 gives 15 bytes, padded to 16.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageSize = static_cast<uint32_t>(rowBytes * height);
    std::string out = "BM";
    // The file size is the 14-byte file header plus the 40-byte info header (54), plus the pixel
    // rows.
    PutLittleEndian(out, 54 + imageSize, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 54, 4);
    PutLittleEndian(out, 40, 4);
    PutLittleEndian(out, static_cast<uint32_t>(width), 4);
    PutLittleEndian(out, static_cast<uint32_t>(height), 4);
    PutLittleEndian(out, 1, 2);
    PutLittleEndian(out, 24, 2);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, imageSize, 4);
    // The horizontal and vertical resolution fields of the info header.
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 2835, 4);
    PutLittleEndian(out, 0, 4);
    PutLittleEndian(out, 0, 4);
    // The file stores rows bottom-up, so the last row of `rgb` is written first.
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            PutLittleEndian(row, rgb[static_cast<size_t>(y * width + x)], 3);
        row.resize(static_cast<size_t>(rowBytes), '\0');
        out += row;
    }
    return out;
}

std::vector<uint32_t> CapturePixels(HWND window, const RECT& area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return {};
    // Filled black so any part `BitBlt` cannot copy reads as black.
    PixelCanvas canvas(width, height, RGB(0, 0, 0));
    // A null window gives the screen's DC, so `area` is then in screen coordinates.
    const HDC dc = GetDC(window);
    BitBlt(canvas.Dc(), 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
    ReleaseDC(window, dc);
    std::vector<uint32_t> argb;
    argb.reserve(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            argb.push_back(0xFF000000u | canvas.At(x, y));
    return argb;
}

bool SaveWindowPng(HWND window, const std::wstring& path)
{
    RECT r{};
    if (!GetWindowRect(window, &r))
        return false;
    // `GetWindowRect` returns screen coordinates, so the capture reads from the screen DC. It
    // includes child windows and anything shown on top.
    const std::vector<uint32_t> argb = CapturePixels(nullptr, r);
    return !argb.empty() && WritePng(path, r.right - r.left, r.bottom - r.top, argb, false);
}

PixelCanvas::PixelCanvas(int width, int height, COLORREF fill) : m_width(width)
{
    void* bits = nullptr;
    m_bitmap = CreateTopDownDib(width, height, 32, &bits);
    m_bits = static_cast<uint32_t*>(bits);
    m_dc = CreateCompatibleDC(nullptr);
    m_previous = SelectObject(m_dc, m_bitmap);
    // 32-bit DIB pixels are laid out as 0x00RRGGBB, while a COLORREF is 0x00BBGGRR, so the
    // channels are reordered.
    const uint32_t pixel = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
    std::fill(m_bits, m_bits + width * height, pixel);
}

PixelCanvas::~PixelCanvas()
{
    // The original bitmap is selected back before the DC and the DIB are deleted.
    SelectObject(m_dc, m_previous);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
}

uint32_t PixelCanvas::At(int x, int y) const
{
    // Finishes pending GDI drawing into the DIB before its memory is read. The mask drops the top
    // byte.
    GdiFlush();
    return m_bits[y * m_width + x] & 0xFFFFFF;
}
