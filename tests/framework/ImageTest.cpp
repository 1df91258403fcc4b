#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "framework/FileStatus.h"
#include "framework/Gdi.h"
#include "framework/Image.h"
#include "framework/PlainPng.h"
#include "support/ImageFiles.h"
#include "support/TempFiles.h"

namespace {
// Scan lines of rowBytes small scattered bytes, one line per filter type
// given. Small values make neighbours tie often, which the Paeth predictor
// must break the one right way.
std::string ScanLines(size_t rowBytes, const std::vector<char>& filters)
{
    std::string lines;
    uint32_t seed = 12345;
    for (char filter : filters) {
        lines += filter;
        for (size_t x = 0; x < rowBytes; ++x) {
            seed = seed * 1103515245u + 12345u;
            lines += static_cast<char>(seed >> 30);
        }
    }
    return lines;
}

bool Near(uint32_t actual, uint32_t expected)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 2)
            return false;
    }
    return true;
}
}

TEST(Image, LoadsPngWithAlphaAndBlendsIt)
{
    TempDir dir;
    // Already premultiplied: red 100 at alpha 128, and a fully transparent pixel.
    ASSERT_TRUE(WritePng(dir.File(L"a.png"), 2, 1, {0x80640000u, 0x00000000u}, true));
    CImage image;
    ASSERT_TRUE(image.Load(dir.File(L"a.png")));
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
    EXPECT_EQ(image.GetBPP(), 32);
    EXPECT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetTransparentColor(), -1);
    const auto* bits = static_cast<const uint8_t*>(image.GetBits());
    EXPECT_EQ(bits[2], 100);
    EXPECT_EQ(bits[3], 128);

    PixelCanvas canvas(4, 2, RGB(255, 255, 255));
    ASSERT_TRUE(image.Draw(canvas.Dc(), RECT{0, 0, 4, 2}));
    EXPECT_PRED2(Near, canvas.At(0, 0), 0xE37F7Fu);
    EXPECT_PRED2(Near, canvas.At(3, 1), 0xFFFFFFu);
}

TEST(Image, PlainPngFilesDecodeWithoutGdiplusToWhatGdiplusGives)
{
    // Three pixels a row, so 24-bit rows are padded; every filter type, twice.
    const std::string rgb = ScanLines(9, {0, 1, 2, 3, 4, 4, 3, 2, 1, 0});
    const std::string rgba = ScanLines(12, {0, 4, 3, 2, 1, 4, 4, 3, 1, 2});
    const PngChunk end{"IEND", ""};
    const PngChunk gamma{"gAMA", std::string("\0\0\xB1\x8F", 4)};
    std::string damaged = MakePngFile({PngHeader(3, 10, 8, 2), PngData(rgb), end});
    damaged[damaged.size() - 20] ^= 0x01;
    const PngChunk data = PngData(rgba);
    const std::string whole = MakePngFile({PngHeader(3, 10, 8, 6), gamma, data, end});
    struct Case {
        const char* name;
        std::string file;
        bool plain;
    };
    const Case cases[] = {
        {"rgb", MakePngFile({PngHeader(3, 10, 8, 2), PngData(rgb), end}), true},
        {"rgba, standard gamma", whole, true},
        {"data in two chunks", MakePngFile({PngHeader(3, 10, 8, 6), gamma, {"IDAT", data.body.substr(0, 7)},
                                            {"IDAT", data.body.substr(7)}, end}), true},
        {"other gamma", MakePngFile({PngHeader(3, 10, 8, 2), {"gAMA", std::string("\0\1\x86\xA0", 4)},
                                     PngData(rgb), end}), false},
        {"transparent colour", MakePngFile({PngHeader(3, 10, 8, 2), {"tRNS", std::string(6, '\0')},
                                            PngData(rgb), end}), false},
        {"unknown filter", MakePngFile({PngHeader(3, 2, 8, 2), PngData(ScanLines(9, {0, 5})), end}), false},
        {"rows missing", MakePngFile({PngHeader(3, 11, 8, 2), PngData(rgb), end}), false},
        {"palette", MakePngFile({PngHeader(1, 1, 8, 3), {"PLTE", "\x11\x22\x33"},
                                 PngData(std::string(2, '\0')), end}), false},
        {"sixteen bits", MakePngFile({PngHeader(1, 1, 16, 2), PngData(std::string(7, '\x40')), end}), false},
        {"interlaced", MakePngFile({PngHeader(1, 1, 8, 2, 1), PngData(std::string("\0abc", 4)), end}), false},
        {"damaged check sum", damaged, false},
        {"no end", whole.substr(0, whole.size() - 12), false},
        {"cut short", whole.substr(0, whole.size() / 2), false},
        {"far more pixels than bytes", MakePngFile({PngHeader(8000, 8000, 8, 2), PngData(rgb), end}), false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.file.data());
        EXPECT_EQ(DecodePlainPng(bytes, c.file.size()).has_value(), c.plain);
        ASSERT_TRUE(WriteBytes(dir.File(L"t.png"), c.file));
        CImage loaded;
        CImage throughGdiplus;
        const bool ok = loaded.Load(dir.File(L"t.png"));
        ASSERT_EQ(ok, throughGdiplus.LoadFromMemory(c.file.data(), c.file.size()));
        ASSERT_TRUE(ok || !c.plain);
        if (!ok)
            continue;
        EXPECT_EQ(loaded.GetWidth(), throughGdiplus.GetWidth());
        EXPECT_EQ(loaded.GetHeight(), throughGdiplus.GetHeight());
        EXPECT_EQ(loaded.GetBPP(), throughGdiplus.GetBPP());
        EXPECT_EQ(loaded.HasAlpha(), throughGdiplus.HasAlpha());
        ASSERT_EQ(loaded.GetPitch(), throughGdiplus.GetPitch());
        const size_t size = static_cast<size_t>(loaded.GetPitch()) * static_cast<size_t>(loaded.GetHeight());
        EXPECT_EQ(std::memcmp(loaded.GetBits(), throughGdiplus.GetBits(), size), 0);
    }
}

TEST(Image, OpaqueImagesAreCopiedAndStretched)
{
    const std::string bmp = MakeBmp24(2, 1, {0xFF0000u, 0x0000FFu});
    CImage image;
    ASSERT_TRUE(image.LoadFromMemory(bmp.data(), bmp.size()));
    EXPECT_EQ(image.GetBPP(), 24);
    EXPECT_FALSE(image.HasAlpha());
    EXPECT_GE(image.GetPitch(), 6);
    PixelCanvas canvas(4, 4, RGB(0, 255, 0));
    ASSERT_TRUE(image.Draw(canvas.Dc(), RECT{0, 0, 4, 4}, RECT{0, 0, 2, 1}));
    EXPECT_EQ(canvas.At(0, 3), 0xFF0000u);
    EXPECT_EQ(canvas.At(3, 0), 0x0000FFu);
}

TEST(Image, BadInputFailsQuietly)
{
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File(L"bad.png"), "\x89PNG\r\n\x1a\nnot really"));
    CImage image;
    EXPECT_FALSE(image.Load(dir.File(L"bad.png")));
    EXPECT_FALSE(image.Load(dir.File(L"missing.png")));
    EXPECT_FALSE(image.Load(L""));
    EXPECT_FALSE(image.LoadFromMemory("xyz", 3));
    EXPECT_TRUE(image.IsNull());
    PixelCanvas canvas(1, 1, RGB(1, 2, 3));
    EXPECT_FALSE(image.Draw(canvas.Dc(), RECT{0, 0, 1, 1}));
}

TEST(Gdi, WrappersReleaseEveryHandle)
{
    const int before = LiveGdiWrappers();
    HBITMAP kept = nullptr;
    const std::string bmp = MakeBmp24(3, 3, std::vector<uint32_t>(9, 0x123456u));
    for (int i = 0; i < 200; ++i) {
        CImage image;
        ASSERT_TRUE(image.LoadFromMemory(bmp.data(), bmp.size()));
        PixelCanvas canvas(3, 3, 0);
        image.Draw(canvas.Dc(), RECT{0, 0, 3, 3});
        CFont font(CreateFontW(14, 0, 0, 0, 200, 0, 0, 0, 134, 0, 0, 0, 0, L"宋体"));
        CBrush moved;
        moved = CBrush(CreateSolidBrush(RGB(1, 2, 3)));
        kept = image.GetHBITMAP();
        EXPECT_EQ(LiveGdiWrappers(), before + 3);
    }
    EXPECT_EQ(LiveGdiWrappers(), before);
    EXPECT_EQ(GetObjectType(kept), 0u);
}

TEST(FileStatus, ReportsExistenceAndSize)
{
    TempDir dir;
    ASSERT_TRUE(WriteBytes(dir.File(L"f.swf"), "12345"));
    CFileStatus status;
    ASSERT_TRUE(GetFileStatus(dir.File(L"f.swf"), status));
    EXPECT_EQ(status.size, 5u);
    EXPECT_FALSE(GetFileStatus(dir.File(L"none.swf"), status));
    EXPECT_FALSE(GetFileStatus(L"", status));
}
