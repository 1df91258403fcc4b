/*
 * Wraps a bitmap as a one-layer rectangle shape with one bitmap fill, and reads that bitmap back
 * from a shape laid out the same way.
 */
#include "movie/display/BitmapShape.h"

namespace movie {

namespace {

constexpr std::int32_t kTwips = 20;

}

Shape bitmapShape(std::shared_ptr<const Bitmap> image, bool smoothing)
{
    const std::int32_t right = image->width * kTwips;
    const std::int32_t bottom = image->height * kTwips;
    FillStyle fill;
    fill.kind = FillKind::Bitmap;
    // At twenty twips per pixel, each bitmap pixel spans one pixel of the rectangle.
    fill.matrix = Matrix::scale(kTwips, kTwips);
    fill.repeat = false;
    fill.smooth = smoothing;
    fill.image = std::move(image);
    ShapeLayer layer;
    layer.fills.push_back(std::move(fill));
    const std::int32_t corners[][2] = {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& from = corners[i];
        const auto& to = corners[(i + 1) % 4];
        // Each side's control point is its midpoint, so it draws straight; the top edge runs (0,0)
        // through (right/2,0) to (right,0).
        layer.edges.push_back({from[0], from[1], (from[0] + to[0]) / 2, (from[1] + to[1]) / 2, to[0], to[1], 0, 1});
    }
    Shape shape;
    shape.bounds = Rect{0, right, 0, bottom};
    shape.layers.push_back(std::move(layer));
    return shape;
}

const Bitmap* shownBitmap(const Shape& shape)
{
    if (shape.layers.size() != 1 || shape.layers.front().fills.size() != 1)
        return nullptr;
    return shape.layers.front().fills.front().image.get();
}

}
