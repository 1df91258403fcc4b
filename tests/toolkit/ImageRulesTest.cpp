/*
 * Tests how the toolkit acquires and shares skin images, using one-pixel PNGs in a temporary
 * folder. Images registered in `theGraphMap` are handed out but never owned by it, and a decoded
 * file is reused while anything holds it. The tests also cover how `LoadPictureSets` treats empty
 * or failing states and which image `ImageForState` picks for each look. Dialog backgrounds are
 * loaded relative to the definition directory.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/Gdi.h"
#include "skin/Definitions.h"
#include "skin/GraphMap.h"
#include "support/ErrorBoxRecorder.h"
#include "support/ImageFiles.h"
#include "support/TempFiles.h"
#include "toolkit/DlgImages.h"
#include "toolkit/ImageRules.h"
#include "toolkit/PictureSet.h"

namespace {
// One-pixel PNG images of known colours in a temporary skin folder.
class SkinImages : public testing::Test {
protected:
    // Four opaque images in distinct colours (blue, green, red, grey). Being opaque, they are
    // unchanged by premultiplication.
    void SetUp() override
    {
        for (const auto& [name, colour] : {std::pair{L"base.png", 0xFF0000FFu},
                                          std::pair{L"active.png", 0xFF00FF00u},
                                          std::pair{L"press.png", 0xFFFF0000u},
                                          std::pair{L"disable.png", 0xFF808080u}})
            ASSERT_TRUE(WritePng(m_dir.File(name), 1, 1, {colour}, true));
    }
    std::wstring Prefix() const { return m_dir.Path(); }
    // Reads the first pixel's blue, green and red bytes back as 0xRRGGBB.
    static uint32_t Colour(const CImage* image)
    {
        const auto* p = static_cast<const uint8_t*>(image->GetBits());
        return (p[2] << 16) | (p[1] << 8) | p[0];
    }

    TempDir m_dir;
};

// Argument order is base, active, press, disable; an empty string leaves that state unnamed.
QmOneStateBmp Entry(const wchar_t* base, const wchar_t* active, const wchar_t* press,
                    const wchar_t* disable)
{
    return QmOneStateBmp{base, active, press, disable};
}
}

TEST_F(SkinImages, SharedImagesComeFromTheMapAndAreNeverDeleted)
{
    auto shared = std::make_shared<CImage>();
    const CImage* raw = shared.get();
    const std::wstring path = Prefix() + L"shared-only-in-map.png";
    ASSERT_TRUE(theGraphMap->AddImage(path, std::move(shared)));
    // A path held in the map is served from it, although no file exists at that path.
    EXPECT_EQ(AcquireImage(path).get(), raw);
    // The holder above has dropped its handle; the map's image lives on.
    EXPECT_EQ(theGraphMap->FindImage(path).get(), raw);

    const SharedImage own = AcquireImage(Prefix() + L"base.png");
    ASSERT_NE(own, nullptr);
    // An image loaded from a file is not added to the map.
    EXPECT_FALSE(theGraphMap->OwnsImage(own.get()));
}

TEST_F(SkinImages, AFileIsDecodedOnceWhileSomethingHoldsIt)
{
    const std::wstring path = Prefix() + L"base.png";
    SharedImage held = AcquireImage(path);
    ASSERT_NE(held, nullptr);
    // The live wrapper count with one decoded image; loading the sets below must not raise it.
    const int liveWithOne = LiveGdiWrappers();

    // While the image is held, every record naming the file gets it without
    // the file being read again, even after the file changed.
    ASSERT_TRUE(WritePng(m_dir.File(L"base.png"), 1, 1, {0xFF123456u}, true));
    // Three states name the same file. While `held` exists, they all receive that same decode.
    std::vector<PictureSet> sets;
    LoadPictureSets(Prefix(), {Entry(L"base.png", L"base.png", L"base.png", L"")}, sets);
    ASSERT_EQ(sets.size(), 1u);
    // Equal pointers show the cached image was reused: the rewritten file was not read.
    EXPECT_EQ(sets[0].base, held);
    EXPECT_EQ(sets[0].active, held);
    EXPECT_EQ(sets[0].press, held);
    EXPECT_EQ(LiveGdiWrappers(), liveWithOne);

    // Once the last holder has gone, the image is freed and the file read anew.
    const std::weak_ptr<const CImage> watch = held;
    // `sets` also holds references, so both `held` and `sets` must go before the image expires.
    held.reset();
    sets.clear();
    EXPECT_TRUE(watch.expired());
    // The new colour 0x123456 shows the file was decoded afresh.
    EXPECT_EQ(Colour(AcquireImage(path).get()), 0x123456u);
}

TEST_F(SkinImages, PictureSetLoadingRules)
{
    struct Case {
        const char* name;
        std::vector<QmOneStateBmp> entries;
        size_t sets;
        std::vector<std::wstring> messages;
    };
    // The first box comes from `LoadImageFile` with the full path, and the second names only the
    // file.
    const std::wstring missing = L"Error in LoadImageFile " + Prefix() + L"nope.png";
    // Active and disable may be empty, but press may not: an empty press reaches `LoadImageFile`
    // as the bare prefix. In the third case the third record is valid, yet only one set is added,
    // so loading ends at the first failing record.
    const std::vector<Case> cases = {
        {"base and press only", {Entry(L"base.png", L"", L"press.png", L"")}, 1, {}},
        {"press is required", {Entry(L"base.png", L"", L"", L"")}, 0,
         {L"Error in LoadImageFile " + Prefix(), L"Error! 无法载入文件"}},
        {"second of three fails", {Entry(L"base.png", L"", L"press.png", L""),
                                   Entry(L"base.png", L"nope.png", L"press.png", L""),
                                   Entry(L"base.png", L"", L"press.png", L"")},
         1, {missing, L"Error! 无法载入文件nope.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorBoxRecorder boxes;
        std::vector<PictureSet> sets;
        LoadPictureSets(Prefix(), c.entries, sets);
        EXPECT_EQ(sets.size(), c.sets);
        EXPECT_EQ(boxes.Texts(), c.messages);
    }
}

TEST_F(SkinImages, ImageForEachDrawState)
{
    std::vector<PictureSet> full;
    std::vector<PictureSet> minimal;
    LoadPictureSets(Prefix(), {Entry(L"base.png", L"active.png", L"press.png", L"disable.png")}, full);
    LoadPictureSets(Prefix(), {Entry(L"base.png", L"", L"press.png", L"")}, minimal);
    ASSERT_EQ(full.size(), 1u);
    ASSERT_EQ(minimal.size(), 1u);
    struct Case {
        const std::vector<PictureSet>* sets;
        unsigned current;
        bool checked;
        ButtonLook look;
        uint32_t colour;
    };
    // With every state given, each look picks its own image, and "checked" does not change the
    // hover pick. The out-of-range `current` 7 still picks from the single set. In the minimal
    // set, hover and disabled fall back to base, while checked hover gives press.
    const Case cases[] = {
        {&full, 0, false, ButtonLook::Normal, 0x0000FF},
        {&full, 0, false, ButtonLook::Hover, 0x00FF00},
        {&full, 0, true, ButtonLook::Hover, 0x00FF00},
        {&full, 0, false, ButtonLook::Pressed, 0xFF0000},
        {&full, 0, false, ButtonLook::Disabled, 0x808080},
        {&full, 7, false, ButtonLook::Pressed, 0xFF0000},
        {&minimal, 0, false, ButtonLook::Hover, 0x0000FF},
        {&minimal, 0, true, ButtonLook::Hover, 0xFF0000},
        {&minimal, 0, false, ButtonLook::Disabled, 0x0000FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Colour(ImageForState(*c.sets, c.current, c.checked, c.look)), c.colour);
    // No sets give no image.
    EXPECT_EQ(ImageForState({}, 0, false, ButtonLook::Normal), nullptr);
}

TEST_F(SkinImages, DialogBackgroundLoadsFromTheDefinitionDirectoryUnpremultiplied)
{
    // Red 200 at alpha 128. A background byte of 200 below shows it was not premultiplied (that
    // would give 100).
    ASSERT_TRUE(WritePng(m_dir.File(L"bk.png"), 1, 1, {0x80C80000u}, true));
    // An empty `resource.data` in the current directory lets `FindDefinition` load definitions
    // from there. The lookup's result is ignored, and only `ResourceDir()` matters.
    ASSERT_TRUE(WriteUtf16(m_dir.File(L"resource.data"), L""));
    CurrentDirectoryScope scope(m_dir.Path());
    UnloadDefinitions();
    FindDefinition(L"any", L"QmDialogInitDef");
    ASSERT_EQ(ResourceDir(), m_dir.Path());

    QmDialogInitDef def;
    QmDlgImages images;
    // With no background named, loading succeeds and leaves the background null.
    EXPECT_TRUE(images.LoadFromDef(def));
    EXPECT_TRUE(images.Background().IsNull());
    def.fnBackgroundBmp = L"bk.png";
    ASSERT_TRUE(images.LoadFromDef(def));
    EXPECT_EQ(static_cast<const uint8_t*>(images.Background().GetBits())[2], 200);
    // Slots the record does not name stay null.
    EXPECT_TRUE(images.Slot(9).IsNull());

    ErrorBoxRecorder boxes;
    def.fnBackgroundBmp = L"none.png";
    // The failure box names the full path under the resource directory.
    EXPECT_FALSE(images.LoadFromDef(def));
    EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{
                                 L"Error in QmDlgImages::LoadFromDef: 图片文件无法载入. " +
                                 m_dir.Path() + L"none.png"});
    // Unloads so later tests do not see this folder's definitions.
    UnloadDefinitions();
}
