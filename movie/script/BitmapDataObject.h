#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "movie/format/Bitmap.h"
#include "movie/format/Geometry.h"
#include "movie/render/PixelRect.h"
#include "movie/script/Function.h"

namespace movie::script {

class Machine;

// The pixels of a BitmapData, kept in its native slot. Clips that show them share them, so a
// change shows there too; dispose() lets go of them.
class BitmapStore final : public Object {
public:
    BitmapStore(std::shared_ptr<Bitmap> image, bool transparent)
        : Object(nullptr, ObjectKind::Other), image(std::move(image)), transparent(transparent)
    {
    }

    // Null once disposed.
    std::shared_ptr<Bitmap> image;
    bool transparent = true;

    // After a script changed the pixels: what shows them is drawn again.
    void touched() { ++image->revision; }
    // The pixel it keeps for a straight colour: an opaque bitmap keeps no alpha.
    std::uint32_t stored(std::uint32_t argb) const;
    std::size_t extraBytes() const override;
};

// The store of a BitmapData object, disposed or not; null for anything else.
BitmapStore* bitmapStoreOf(const Value& value);
// The pixels of a BitmapData object that was not disposed, or null.
std::shared_ptr<Bitmap> liveBitmapOf(const Value& value);
// A new BitmapData of the class scripts see now, holding `image`; undefined when none can be made.
Value newBitmapData(Machine& machine, Bitmap image, bool transparent);
// Whether a movie of this version may make a bitmap of this size.
bool bitmapSizeAllowed(int version, std::int64_t width, std::int64_t height);

// What the methods share. The target is `this` when it is a live BitmapData given at least
// `count` arguments; they answer -1 otherwise, and 0 when done.
BitmapStore* methodTarget(Call& call, std::size_t count);
inline Value refused()
{
    return -1;
}
inline Value done()
{
    return 0;
}
// A rectangle argument: an object with x, y, width and height of its own; none for anything else.
std::optional<PixelRect> rectArgument(Machine& machine, const Value& value);
// A point argument: an object with x and y of its own.
struct PixelPoint {
    int x = 0;
    int y = 0;
};
std::optional<PixelPoint> pointArgument(Machine& machine, const Value& value);
std::uint32_t colorArgument(Machine& machine, const Value& value);
// A Matrix argument, in pixels; the identity for anything else.
Matrix matrixArgument(Machine& machine, const Value& value);
// A Rectangle of flash.geom as scripts get them.
Value newRectangle(Machine& machine, const PixelRect& rect);

void installBitmapData(Machine& machine);
// Parts of the class kept in files of their own.
void installBitmapDataMethods(Machine& machine, Object* prototype);
void installBitmapDataCopies(Machine& machine, Object* prototype);
void installBitmapDataDrawing(Machine& machine, Object* prototype, Object* constructor);

}
