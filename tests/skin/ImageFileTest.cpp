/*
 * Tests when `LoadImageFile` premultiplies alpha, how its failures are reported, and the lookup
 * and ownership rules of `CGraphMap`. Fixtures are PNGs written by `WritePng`, and pixels are read
 * back from the image's raw bytes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "skin/GraphMap.h"
#include "skin/ImageFile.h"
#include "support/ErrorBoxRecorder.h"
#include "support/ImageFiles.h"
#include "support/TempFiles.h"

namespace {
struct PixelBytes {
    int blue, green, red, alpha;
};

// Raw bytes are read in blue, green, red order. Images under 32 bits per pixel have no alpha byte
// and report 255.
PixelBytes FirstPixel(const CImage& image)
{
    const auto* p = static_cast<const uint8_t*>(image.GetBits());
    return {p[0], p[1], p[2], image.GetBPP() == 32 ? p[3] : 255};
}
}

TEST(LoadImageFile, PremultipliesOnlyThirtyTwoBitImagesNamedPng)
{
    struct Case {
        const wchar_t* name;
        bool alpha;
        int expectedRed;
    };
    // The same pixel (red 200 at alpha 128, or opaque red 200) under different names.
    const Case cases[] = {
        {L"btn.png", true, 100},
        {L"BTN.PNG", true, 200},
        {L"btnpng", true, 100},
        {L"x.bmp", true, 200},
        {L"rgb.png", false, 200},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        // 0x80C80000 is alpha 128 with red 200; premultiplied, red becomes 200 × 128 / 255 ≈ 100.
        // The cases show the name test is case-sensitive and needs no dot: "btnpng" is
        // premultiplied, "BTN.PNG" and "x.bmp" are not. An image without alpha is never changed.
        ASSERT_TRUE(WritePng(dir.File(c.name), 1, 1, {c.alpha ? 0x80C80000u : 0xFFC80000u}, c.alpha));
        const SharedImage image = LoadImageFile(dir.File(c.name));
        ASSERT_NE(image, nullptr);
        const PixelBytes pixel = FirstPixel(*image);
        EXPECT_EQ(pixel.red, c.expectedRed);
        EXPECT_EQ(pixel.alpha, c.alpha ? 128 : 255);
    }
}

TEST(LoadImageFile, TransparentPixelBecomesZero)
{
    TempDir dir;
    // A fully transparent white pixel: alpha 0 makes every premultiplied channel zero.
    ASSERT_TRUE(WritePng(dir.File(L"t.png"), 1, 1, {0x00FFFFFFu}, true));
    const SharedImage image = LoadImageFile(dir.File(L"t.png"));
    ASSERT_NE(image, nullptr);
    const PixelBytes pixel = FirstPixel(*image);
    EXPECT_EQ(pixel.red + pixel.green + pixel.blue + pixel.alpha, 0);
}

TEST(LoadImageFile, FailuresReportThePathExceptWhenEmpty)
{
    TempDir dir;
    ErrorBoxRecorder boxes;
    EXPECT_EQ(LoadImageFile(dir.File(L"missing.png")), nullptr);
    // An empty path fails silently, so the recorder holds only the one message for the missing
    // file.
    EXPECT_EQ(LoadImageFile(L""), nullptr);
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::wstring>{L"Error in LoadImageFile " + dir.File(L"missing.png")});
}

TEST(GraphMap, StartsEmptyAndOwnsWhatItHolds)
{
    // The global map starts with no images, and it owns neither a foreign image nor null.
    EXPECT_EQ(theGraphMap->FindImage(L"skin\\logo.png"), nullptr);
    CImage outside;
    EXPECT_FALSE(theGraphMap->OwnsImage(&outside));
    EXPECT_FALSE(theGraphMap->OwnsImage(nullptr));

    CGraphMap map;
    auto image = std::make_shared<CImage>();
    const CImage* raw = image.get();
    EXPECT_TRUE(map.AddImage(L"a.png", std::move(image)));
    // A second `AddImage` under an existing key is refused, and the first image stays.
    EXPECT_FALSE(map.AddImage(L"a.png", std::make_shared<CImage>()));
    EXPECT_EQ(map.FindImage(L"a.png").get(), raw);
    // Keys are compared case-sensitively.
    EXPECT_EQ(map.FindImage(L"A.png"), nullptr);
    EXPECT_TRUE(map.OwnsImage(raw));
}
