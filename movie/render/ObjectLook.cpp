/*
 * Describes an object's look as a flat list of words. The list starts with the movie's address,
 * the colour transform and the linear part of toDevice, then walks the object and, through its
 * timeline, every child recursively, recording ids, flags, depths, matrices and colours. Doubles
 * are stored by their bit patterns, so any change shows. Text fields, bitmaps, masks, lists past
 * kMaxLookSize or nesting past kMaxNesting make the whole description fail.
 */
#include "movie/render/ObjectLook.h"

#include <bit>

namespace movie {

namespace {

// Lists beyond this are not worth comparing each frame.
constexpr std::size_t kMaxLookSize = 1u << 16;

void addMatrix(Look& look, const Matrix& m)
{
    for (const double value : {m.a, m.b, m.c, m.d, m.tx, m.ty})
        look.push_back(std::bit_cast<std::uint64_t>(value));
}

void addColors(Look& look, const ColorTransform& c)
{
    for (const std::int32_t value : {c.mulR, c.mulG, c.mulB, c.mulA, c.addR, c.addG, c.addB, c.addA})
        look.push_back(static_cast<std::uint32_t>(value));
}

bool addTimeline(Look& look, const Playhead& timeline, int nesting);

// What the object shows in its own coordinates: its matrix and colours are the caller's.
bool addContent(Look& look, const Instance& instance, const Playhead* timeline, int nesting)
{
    // The size is checked at each instance, so a list may pass the limit by a little before it
    // fails.
    if (instance.field || instance.bitmap || look.size() > kMaxLookSize || nesting >= kMaxNesting)
        return false;
    look.push_back(std::uint64_t{instance.characterId} << 32 | std::uint64_t{instance.ratio} << 16 | instance.clipDepth);
    look.push_back(std::uint64_t{instance.visible} << 16 | static_cast<std::uint64_t>(instance.blendMode) << 8 |
                   std::uint64_t{instance.cacheAsBitmap});
    // A missing background is written as 1 << 24, so it differs from a background of 0.
    look.push_back(instance.opaqueBackground ? *instance.opaqueBackground : 1u << 24);
    if (!timeline)
        return true;
    const Playhead& clip = *timeline;
    if (clip.mask())
        return false;
    // The loaded movie's address tells apart clips showing different loaded movies.
    look.push_back(reinterpret_cast<std::uintptr_t>(clip.loadedMovie().get()));
    look.push_back(clip.masksAnother());
    return addTimeline(look, clip, nesting + 1);
}

bool addTimeline(Look& look, const Playhead& timeline, int nesting)
{
    const Drawing* drawing = timeline.drawing();
    // Adding one keeps a drawing at revision 0 apart from having no drawing.
    look.push_back(drawing ? drawing->shownRevision() + 1 : 0);
    look.push_back(timeline.displayList().size());
    for (const auto& [depth, child] : timeline.displayList()) {
        look.push_back(static_cast<std::uint32_t>(depth));
        addMatrix(look, child.matrix);
        addColors(look, child.colorTransform);
        if (!addContent(look, child, child.sprite.get(), nesting))
            return false;
    }
    return true;
}

}

bool describeLook(const Movie& movie, DrawnObject object, const ColorTransform& colors, const Matrix& toDevice,
                  Look& look)
{
    look.clear();
    look.push_back(reinterpret_cast<std::uintptr_t>(&movie));
    addColors(look, colors);
    // Translation is zeroed, so moving the object alone leaves the look unchanged.
    addMatrix(look, {toDevice.a, toDevice.b, toDevice.c, toDevice.d, 0, 0});
    return addContent(look, object.placed, object.timeline, 0);
}

}
