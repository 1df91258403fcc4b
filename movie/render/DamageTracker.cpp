#include "movie/render/DamageTracker.h"

#include "movie/display/BitmapShape.h"
#include "movie/display/EditText.h"
#include "movie/render/Filters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace movie {

namespace {

// Beyond this many drawn leaves the comparison costs more than it saves.
constexpr std::size_t kMaxLeaves = 4096;
// Anti-aliased edges and hairlines reach a little past the exact extent.
constexpr double kMarginPixels = 2;

std::uint64_t extendPath(std::uint64_t path, int depth)
{
    // FNV-1a over the depths from the root, so each leaf has a stable key.
    return (path ^ static_cast<std::uint64_t>(static_cast<std::uint32_t>(depth))) * 1099511628211ull;
}

int foldedFingerprint(const std::vector<Filter>& filters)
{
    const std::uint64_t print = filterFingerprint(filters);
    return static_cast<int>(static_cast<std::uint32_t>(print ^ (print >> 32)));
}

// What lies in a clip with a scaling grid is not drawn where its own box says.
int gridKey(const std::optional<Rect>& grid)
{
    if (!grid)
        return 0;
    const std::uint64_t key = extendPath(extendPath(extendPath(extendPath(1, grid->xMin), grid->xMax), grid->yMin), grid->yMax);
    return static_cast<int>(static_cast<std::uint32_t>(key ^ (key >> 32)));
}

// How far strokes may reach past the edges: half the widest line, lengthened by miters and square caps.
double strokeReach(const Shape& shape)
{
    double reach = 0;
    for (const auto& layer : shape.layers)
        for (const auto& line : layer.lines)
            reach = std::max(reach, line.width / 2.0 * std::max(line.miterLimit, 1.5));
    return reach;
}

// The box of `b` grown by `reach` on every side, in device pixels.
std::optional<PixelRect> deviceBox(const Rect& b, double reach, const Matrix& matrix)
{
    const Point corners[] = {{b.xMin - reach, b.yMin - reach}, {b.xMax + reach, b.yMin - reach},
                             {b.xMin - reach, b.yMax + reach}, {b.xMax + reach, b.yMax + reach}};
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    for (const Point& corner : corners) {
        const Point p = matrix.apply(corner);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    constexpr double limit = 1 << 28;
    if (!(x0 > -limit && y0 > -limit && x1 < limit && y1 < limit))
        return std::nullopt;
    return PixelRect{static_cast<int>(std::floor(x0 - kMarginPixels)), static_cast<int>(std::floor(y0 - kMarginPixels)),
                     static_cast<int>(std::ceil(x1 + kMarginPixels)), static_cast<int>(std::ceil(y1 + kMarginPixels))};
}

std::optional<PixelRect> deviceBox(const Shape& shape, const Matrix& matrix)
{
    return deviceBox(shape.edgeExtent(), strokeReach(shape), matrix);
}

// Where glyphs can reach from their pen positions, whatever bounds the file states: from
// one and a half heights above the baseline to half a height below, a height to either side.
std::optional<PixelRect> deviceBox(const TextDefinition& text, const Matrix& matrix)
{
    std::optional<PixelRect> box;
    for (const auto& run : text.runs) {
        std::int64_t right = run.x;
        for (const auto& glyph : run.glyphs)
            right += std::max(glyph.advance, 0);
        const std::int64_t h = run.height;
        const auto clamp = [](std::int64_t v) {
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -(1 << 28), 1 << 28));
        };
        const Rect reach{clamp(run.x - h), clamp(right + h), clamp(run.y - h * 3 / 2), clamp(run.y + h / 2)};
        const auto part = deviceBox(reach, 0, matrix * text.matrix);
        if (!part)
            return std::nullopt;
        if (!box)
            box = *part;
        else
            box->include(*part);
    }
    return box ? box : PixelRect{};
}

std::optional<PixelRect> characterBox(const Movie& movie, std::uint16_t characterId, std::uint16_t ratio,
                                      const Matrix& matrix)
{
    if (const Shape* shape = movie.shape(characterId, ratio))
        return deviceBox(*shape, matrix);
    if (const auto* text = std::get_if<TextDefinition>(movie.character(characterId)))
        return deviceBox(*text, matrix);
    return std::nullopt;
}

// What decides how the object recolours what it covers, added to that of what it lies in.
std::uint64_t blendingOf(std::uint64_t outer, const Instance& instance, const std::optional<Rect>& grid)
{
    const std::uint64_t mode = extendPath(outer, static_cast<int>(instance.blendMode));
    const std::uint64_t background = extendPath(mode, static_cast<int>(instance.opaqueBackground.value_or(1u << 24)));
    return extendPath(extendPath(background, foldedFingerprint(instance.filters)), gridKey(grid));
}

}

DamageTracker::Walk DamageTracker::enter(const Walk& at, std::uint64_t path, const Instance& instance,
                                         const Playhead* timeline)
{
    const std::optional<Rect> grid = timeline ? timeline->scalingGrid() : std::nullopt;
    return Walk{at.toDevice * instance.matrix, at.colors * instance.colorTransform, path,
                blendingOf(at.blending, instance, grid), at.nesting + 1,
                at.spread || !instance.filters.empty() || grid};
}

bool DamageTracker::Leaf::sameDrawing(const Leaf& other) const
{
    return characterId == other.characterId && ratio == other.ratio && clipDepth == other.clipDepth &&
           drawingRevision == other.drawingRevision && mask == other.mask && blending == other.blending &&
           matrix == other.matrix && colors == other.colors;
}

void DamageTracker::collect(const Movie& movie, const Playhead& root, const Matrix& toDevice, int width, int height)
{
    if (width != width_ || height != height_)
        known_ = false;
    width_ = width;
    height_ = height;
    current_.clear();
    overflow_ = false;
    // The root's own place on the stage and its look, as the renderer draws it.
    const Instance* placed = root.stagePlacement();
    if (!placed || !placed->visible)
        return;
    // Entering the root puts it at nesting 0, as its timeline counts.
    const Walk stage{toDevice, {}, 0, 0, -1};
    walk(movie, root, enter(stage, 14695981039346656037ull, *placed, &root));
}

void DamageTracker::walk(const Movie& movie, const Playhead& playhead, const Walk& at)
{
    if (const Drawing* drawing = playhead.drawing()) {
        Leaf leaf{0, 0, 0, at.toDevice, at.colors, PixelRect{}, drawing->shownRevision()};
        leaf.blending = at.blending;
        if (!drawing->empty() && !at.spread)
            leaf.box = deviceBox(*drawing->shape(), at.toDevice);
        add(extendPath(at.path, std::numeric_limits<int>::min()), leaf);
    }
    for (const auto& [depth, instance] : playhead.displayList()) {
        // Hidden clips draw nothing; hidden masks still mask, as the renderer has it.
        if (!instance.visible && instance.clipDepth == 0)
            continue;
        const Walk inner = enter(at, extendPath(at.path, depth), instance, instance.sprite.get());
        // A sprite is a leaf of its own too, so swapping it for another character shows.
        Leaf leaf{instance.characterId, instance.ratio, instance.clipDepth, inner.toDevice, inner.colors, std::nullopt};
        leaf.blending = inner.blending;
        if (instance.sprite) {
            const auto& loaded = instance.sprite->loadedMovie();
            if (inner.nesting < kMaxNesting)
                walk(loaded ? *loaded : movie, *instance.sprite, inner);
            leaf.box = PixelRect{};
            // A mask that comes or goes shows or hides the clip anywhere.
            if ((leaf.mask = instance.sprite->mask().get()))
                leaf.box.reset();
        } else if (instance.field) {
            // Its extent follows its text: any change redraws everything.
            leaf.drawingRevision = instance.field->drawnState();
        } else if (instance.bitmap) {
            leaf.box = deviceBox(*instance.bitmap, inner.toDevice);
            const Bitmap* shown = shownBitmap(*instance.bitmap);
            leaf.drawingRevision = shown ? shown->revision : 0;
        } else {
            leaf.box = characterBox(movie, instance.characterId, instance.ratio, inner.toDevice);
        }
        // A mask that comes, goes or changes hides or shows what it covers anywhere on the canvas.
        if (instance.clipDepth != 0 || inner.spread)
            leaf.box.reset();
        add(inner.path, leaf);
        // Keyed apart from the depths of a sprite's own children.
        int order = std::numeric_limits<int>::min();
        for (const Underlay& under : instance.beneath) {
            const Matrix underMatrix = at.toDevice * under.matrix;
            Leaf underLeaf{under.characterId, under.ratio, 0, underMatrix, at.colors * under.colorTransform,
                           characterBox(movie, under.characterId, under.ratio, underMatrix)};
            underLeaf.blending = at.blending;
            if (at.spread)
                underLeaf.box.reset();
            add(extendPath(inner.path, ++order), underLeaf);
        }
    }
}

void DamageTracker::add(std::uint64_t key, Leaf leaf)
{
    if (current_.size() >= kMaxLeaves) {
        overflow_ = true;
        return;
    }
    const auto [slot, added] = current_.try_emplace(key, leaf);
    if (!added)
        overflow_ = true;  // two leaves share a key: compare nothing, redraw everything
}

void DamageTracker::damage(PixelRect& area, const Leaf& leaf) const
{
    area.include(leaf.box ? *leaf.box : PixelRect{0, 0, width_, height_});
}

PixelRect DamageTracker::damage() const
{
    const PixelRect whole{0, 0, width_, height_};
    if (!known_ || overflow_)
        return whole.clippedTo(width_, height_);
    PixelRect area;
    for (const auto& [key, leaf] : current_) {
        const auto old = committed_.find(key);
        if (old == committed_.end()) {
            damage(area, leaf);
        } else if (!leaf.sameDrawing(old->second)) {
            damage(area, leaf);
            damage(area, old->second);
        }
    }
    for (const auto& [key, leaf] : committed_)
        if (!current_.contains(key))
            damage(area, leaf);
    return area.clippedTo(width_, height_);
}

void DamageTracker::commit()
{
    committed_.swap(current_);
    current_.clear();
    known_ = !overflow_;
}

}
