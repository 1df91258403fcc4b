#include "movie/display/HitTest.h"

#include <algorithm>
#include <cmath>
#include <variant>
#include <vector>

#include "movie/display/EditText.h"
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

namespace {

bool shapeContainsBy(const Shape& shape, bool nonZero, const Matrix& toDevice, Point point)
{
    std::vector<Point> scratch;
    for (const auto& layer : shape.layers)
        if (layerContains(layer, nonZero, toDevice, point, scratch))
            return true;
    return false;
}

// Whether the point lies in the box around the corners of `box` taken through `toOuter`.
bool turnedBoxContains(const Rect& box, const Matrix& toOuter, Point point)
{
    const Point corners[] = {
        toOuter.apply({double(box.xMin), double(box.yMin)}),
        toOuter.apply({double(box.xMax), double(box.yMin)}),
        toOuter.apply({double(box.xMin), double(box.yMax)}),
        toOuter.apply({double(box.xMax), double(box.yMax)}),
    };
    const auto [left, right] = std::minmax({corners[0].x, corners[1].x, corners[2].x, corners[3].x});
    const auto [top, bottom] = std::minmax({corners[0].y, corners[1].y, corners[2].y, corners[3].y});
    return point.x >= left && point.x <= right && point.y >= top && point.y <= bottom;
}

// Static text is hit on its glyphs, filled as drawing fills them; turned or skewed, the
// platform hits it anywhere in the upright box around its bounds.
bool textContains(const Movie& movie, const TextDefinition& text, const Matrix& toOuter, Point point)
{
    const Matrix toText = toOuter * text.matrix;
    if (toText.b != 0 || toText.c != 0)
        return turnedBoxContains(text.bounds, toOuter, point);
    for (const auto& run : text.runs) {
        const auto* font = std::get_if<Font>(movie.character(run.fontId));
        if (!font || run.height == 0)
            continue;
        const double scale = run.height / font->unitsPerEm();
        double x = run.x;
        for (const auto& entry : run.glyphs) {
            const Shape* glyph = font->glyph(entry.index);
            if (glyph && shapeContainsBy(*glyph, true, toText * Matrix{scale, 0, 0, scale, x, double(run.y)}, point))
                return true;
            x += entry.advance;
        }
    }
    return false;
}

// A text field is hit anywhere in its box, text or not.
bool boxContains(const Rect& box, const Matrix& toOuter, Point point)
{
    Matrix fromOuter;
    if (!Matrix(toOuter).invert(fromOuter))
        return false;
    const Point p = fromOuter.apply(point);
    return p.x >= box.xMin && p.x <= box.xMax && p.y >= box.yMin && p.y <= box.yMax;
}

bool characterContains(const Movie& movie, const Instance& instance, const Matrix& toInstance, Point point)
{
    if (instance.field)
        return boxContains(instance.field->bounds, toInstance, point);
    if (instance.bitmap)
        return shapeContains(*instance.bitmap, toInstance, point);
    const Character* character = movie.character(instance.characterId);
    if (const auto* text = character ? std::get_if<TextDefinition>(character) : nullptr)
        return textContains(movie, *text, toInstance, point);
    if (const auto* field = character ? std::get_if<EditTextDefinition>(character) : nullptr)
        return boxContains(field->bounds, toInstance, point);
    const Shape* shape = movie.shape(instance.characterId, instance.ratio);
    return shape && shapeContains(*shape, toInstance, point);
}

// What one placed object shows covers the point: its own look, ignoring whether it is
// visible (a mask is hidden yet hits), and the shapes kept beneath it.
bool instanceContains(const Movie& movie, const Instance& instance, const Matrix& toOuter, Point point, bool visibleOnly)
{
    for (const Underlay& under : instance.beneath) {
        const Shape* shape = movie.shape(under.characterId, under.ratio);
        if (shape && shapeContains(*shape, toOuter * under.matrix, point))
            return true;
    }
    if (visibleOnly && !instance.visible)
        return false;
    const Matrix toInstance = toOuter * instance.matrix;
    if (instance.sprite)
        return timelineContains(movie, *instance.sprite, toInstance, point);
    return characterContains(movie, instance, toInstance, point);
}

// A clip layer lets through the objects it covers only where its own shapes are.
struct ClipLayer {
    int clipDepth = 0;
    bool open = false;
};

}

bool timelineContains(const Movie& player, const Playhead& timeline, const Matrix& toOuter, Point point)
{
    // A clip shows the characters of the movie it came from, which need not be the player's.
    const Movie& movie = timeline.loadedMovie() ? *timeline.loadedMovie() : player;
    if (const Drawing* drawing = timeline.drawing(); drawing && !drawing->empty())
        if (shapeContains(*drawing->shape(), toOuter, point))
            return true;
    std::vector<ClipLayer> layers;
    for (const auto& [depth, instance] : timeline.displayList()) {
        while (!layers.empty() && depth > layers.back().clipDepth)
            layers.pop_back();
        const bool open = layers.empty() || layers.back().open;
        if (instance.clipDepth) {
            if (instance.clipDepth > depth)
                layers.push_back({instance.clipDepth, open && instanceContains(movie, instance, toOuter, point, false)});
            continue;
        }
        if (open && instanceContains(movie, instance, toOuter, point, true))
            return true;
    }
    return false;
}

bool shapeContains(const Shape& shape, const Matrix& toDevice, Point point)
{
    return shapeContainsBy(shape, shape.nonZeroWinding, toDevice, point);
}

}
