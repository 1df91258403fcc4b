#include "movie/display/HitTest.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "movie/display/Playhead.h"
#include "movie/format/Geometry.h"
#include "movie/format/Movie.h"

namespace movie {

namespace {

Point point(std::int32_t x, std::int32_t y) { return {static_cast<double>(x), static_cast<double>(y)}; }

// +1 or -1 as the segment crosses the ray from `p` towards +x downwards or upwards, else 0;
// half-open in y so that shared vertices count once.
int crossing(Point a, Point b, Point p)
{
    if ((a.y <= p.y) == (b.y <= p.y))
        return 0;
    const double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x <= p.x)
        return 0;
    return b.y > a.y ? 1 : -1;
}

double distanceSquared(Point a, Point b, Point p)
{
    const Point ab = b - a;
    const double length = ab.x * ab.x + ab.y * ab.y;
    const double t = length > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / length, 0.0, 1.0) : 0;
    const double dx = a.x + t * ab.x - p.x;
    const double dy = a.y + t * ab.y - p.y;
    return dx * dx + dy * dy;
}

// What one edge, flattened in device space, does at `p`: the winding it adds, and whether
// its stroke (`halfWidth` either side) covers the point.
struct EdgeHit {
    int winding = 0;
    bool stroked = false;
};

EdgeHit hitEdge(const Edge& e, const Matrix& toDevice, Point p, double halfWidth, std::vector<Point>& scratch)
{
    const Point a = toDevice.apply(point(e.x0, e.y0));
    const Point b = toDevice.apply(point(e.x1, e.y1));
    const Point c = e.curved ? toDevice.apply(point(e.cx, e.cy)) : a;
    // The curve stays inside the triangle of its points; most edges are far from the point.
    if (std::max({a.y, b.y, c.y}) + halfWidth < p.y || std::min({a.y, b.y, c.y}) - halfWidth > p.y ||
        std::max({a.x, b.x, c.x}) + halfWidth < p.x)
        return {};
    scratch.assign(1, a);
    if (e.curved)
        flattenQuad(a, c, b, scratch);
    else
        scratch.push_back(b);
    EdgeHit hit;
    for (std::size_t i = 1; i < scratch.size(); ++i) {
        hit.winding += crossing(scratch[i - 1], scratch[i], p);
        hit.stroked = hit.stroked ||
                      (halfWidth > 0 && distanceSquared(scratch[i - 1], scratch[i], p) <= halfWidth * halfWidth);
    }
    return hit;
}

// Each fill is taken by its winding number, even-odd or non-zero; strokes count too.
bool layerContains(const ShapeLayer& layer, bool nonZero, const Matrix& toDevice, Point p, std::vector<Point>& scratch)
{
    const std::size_t fills = layer.fills.size();
    const double scale = std::sqrt(std::abs(toDevice.a * toDevice.d - toDevice.b * toDevice.c));
    std::vector<int> winding(fills + 1, 0);
    for (const auto& e : layer.edges) {
        const bool has0 = e.fill0 != 0 && e.fill0 <= fills;
        const bool has1 = e.fill1 != 0 && e.fill1 <= fills;
        const bool filled = (has0 || has1) && e.fill0 != e.fill1;
        const bool lined = e.line != 0 && e.line <= layer.lines.size();
        if (!filled && !lined)
            continue;
        const double halfWidth = lined ? layer.lines[e.line - 1].width * scale / 2 : 0;
        const EdgeHit hit = hitEdge(e, toDevice, p, halfWidth, scratch);
        if (hit.stroked)
            return true;
        if (!filled)
            continue;
        if (has0)
            winding[e.fill0] += hit.winding;
        if (has1)
            winding[e.fill1] -= hit.winding;
    }
    return std::any_of(winding.begin() + 1, winding.end(),
                       [nonZero](int count) { return nonZero ? count != 0 : count % 2 != 0; });
}

}

bool timelineContains(const Movie& movie, const Playhead& timeline, const Matrix& toOuter, Point point)
{
    if (const Drawing* drawing = timeline.drawing(); drawing && !drawing->empty())
        if (shapeContains(*drawing->shape(), toOuter, point))
            return true;
    for (const auto& [depth, instance] : timeline.displayList()) {
        if (instance.clipDepth)
            continue;
        for (const Underlay& under : instance.beneath) {
            const Shape* shape = movie.shape(under.characterId, under.ratio);
            if (shape && shapeContains(*shape, toOuter * under.matrix, point))
                return true;
        }
        if (!instance.visible)
            continue;
        const Matrix toInstance = toOuter * instance.matrix;
        if (instance.sprite) {
            if (timelineContains(movie, *instance.sprite, toInstance, point))
                return true;
            continue;
        }
        const Shape* shape = instance.bitmap ? instance.bitmap.get() : movie.shape(instance.characterId, instance.ratio);
        if (shape && shapeContains(*shape, toInstance, point))
            return true;
    }
    return false;
}

bool shapeContains(const Shape& shape, const Matrix& toDevice, Point point)
{
    std::vector<Point> scratch;
    for (const auto& layer : shape.layers)
        if (layerContains(layer, shape.nonZeroWinding, toDevice, point, scratch))
            return true;
    return false;
}

}
