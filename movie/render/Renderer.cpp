#include "movie/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "movie/display/Bounds.h"
#include "movie/render/Blend.h"
#include "movie/render/BlendModes.h"
#include "movie/render/ObjectLook.h"
#include "movie/render/ScalingGrid.h"

namespace movie {

namespace {

// Filter sizes are in the object's own pixels: they grow with its size on the screen.
FilterScale filterScale(const Matrix& toDevice)
{
    return {std::hypot(toDevice.a, toDevice.b) * 20, std::hypot(toDevice.c, toDevice.d) * 20};
}

// Masks in force at once; deeper ones are ignored rather than costing a canvas each.
constexpr std::size_t kMaxMasks = 8;
// Layers drawn one inside the other; deeper objects are drawn straight onto the one outside.
constexpr int kMaxLayers = 8;
// Buffers kept for the next layers; more would only hold memory.
constexpr std::size_t kMaxSpareLayers = 2;
// Hairlines reach a little past the box.
constexpr int kMarginPixels = 1;

bool drawnApart(DrawnObject object)
{
    const Instance& instance = object.placed;
    if (instance.cacheAsBitmap || !instance.filters.empty())
        return true;
    // A shape alone in a layer comes out as it would without one.
    if (instance.blendMode == BlendMode::Layer)
        return object.timeline != nullptr;
    return instance.blendMode != BlendMode::Normal;
}

// The shape of an object that needs no layer for its blend mode: one that comes out the same
// blended fill by fill, in a mode that leaves alone what it does not cover.
const Shape* blendedFillByFill(const Movie& movie, DrawnObject object)
{
    const Instance& instance = object.placed;
    const BlendMode mode = instance.blendMode;
    if (mode == BlendMode::Normal || mode == BlendMode::Layer || mode == BlendMode::Alpha || instance.cacheAsBitmap ||
        object.timeline || instance.field || !instance.filters.empty())
        return nullptr;
    const Shape* shape = movie.shape(instance.characterId, instance.ratio);
    return shape && ShapeRenderer::blendsFillByFill(*shape) ? shape : nullptr;
}

// A blended object is coloured as a whole once drawn, so that its parts do not show through
// each other; one only cached keeps the colours of its parts, as drawn without the cache.
bool blendsAsGroup(const Instance& instance)
{
    return instance.blendMode != BlendMode::Normal;
}

std::optional<Box> objectBounds(const Movie& movie, DrawnObject object, const Matrix& toOuter)
{
    return object.timeline ? timelineBounds(movie, *object.timeline, toOuter)
                           : instanceBounds(movie, object.placed, toOuter);
}

// The object's box in device pixels, grown by the margin; nothing when unknown or absurd.
// In alpha mode the margin would clear a ring around the object: there is none.
std::optional<PixelRect> deviceBox(const Movie& movie, DrawnObject object, const Matrix& toDevice)
{
    const int margin = object.placed.blendMode == BlendMode::Alpha ? 0 : kMarginPixels;
    const auto box = objectBounds(movie, object, toDevice);
    if (!box)
        return std::nullopt;
    constexpr double limit = 1 << 24;
    if (!(box->xMin > -limit && box->yMin > -limit && box->xMax < limit && box->yMax < limit))
        return std::nullopt;
    return PixelRect{static_cast<int>(std::floor(box->xMin)) - margin, static_cast<int>(std::floor(box->yMin)) - margin,
                     static_cast<int>(std::ceil(box->xMax)) + margin, static_cast<int>(std::ceil(box->yMax)) + margin};
}

// The box taken through the matrix, its corners on whole pixels so that neighbouring
// boxes share their edges without a seam.
Outline pixelAligned(const Box& box, const Matrix& toDevice)
{
    const auto corner = [&](double x, double y) {
        const Point p = toDevice.apply({x, y});
        return Point{std::round(p.x), std::round(p.y)};
    };
    const Point corners[] = {corner(box.xMin, box.yMin), corner(box.xMax, box.yMin), corner(box.xMax, box.yMax),
                             corner(box.xMin, box.yMax)};
    Outline outline;
    for (std::size_t i = 0; i < 4; ++i)
        outline.addLine(corners[i], corners[(i + 1) % 4]);
    return outline;
}

// Puts every pixel of a transparent stage over the background colour.
void putOverBackground(const Canvas& canvas, std::uint32_t background)
{
    // Row by row, over a row of the background: the compositor's own fast path does the work.
    std::vector<std::uint32_t> under(static_cast<std::size_t>(canvas.width));
    for (int y = 0; y < canvas.height; ++y) {
        std::uint32_t* row = canvas.row(y);
        std::fill(under.begin(), under.end(), background);
        blendRow(under.data(), row, nullptr, 255, canvas.width);
        std::copy(under.begin(), under.end(), row);
    }
}

}

void Renderer::drawStage(const Canvas& canvas, std::uint32_t background, std::span<const Root> roots,
                         const Matrix& toDevice)
{
    stageErased_ = false;
    stagePixelsPerTwip_ = std::hypot(toDevice.a, toDevice.b);
    drawRoots(canvas, background, roots, toDevice, stageAsLayer_);
    // Found out only now: drawn again, this time (and from now on) as a layer.
    if (stageErased_ && !stageAsLayer_)
        drawRoots(canvas, background, roots, toDevice, true);
    stageAsLayer_ = stageErased_;
    cache_.sweep();
}

void Renderer::drawRoots(const Canvas& canvas, std::uint32_t background, std::span<const Root> roots,
                         const Matrix& toDevice, bool stageAsLayer)
{
    fillCanvas(canvas, stageAsLayer ? 0 : background);
    // Every root has its place on the stage, where scripts move, hide and recolour it and
    // give it a look as they give one to any clip.
    for (const Root& root : roots) {
        const Instance* placed = root.playhead->stagePlacement();
        if (!placed || !placed->visible)
            continue;
        const Matrix placedToDevice = toDevice * placed->matrix;
        rootToDevice_ = placedToDevice;
        drawObject(canvas, *root.movie, {*placed, root.playhead}, placedToDevice, placed->colorTransform);
    }
    if (stageAsLayer)
        putOverBackground(canvas, background);
}

void Renderer::draw(const Canvas& canvas, const Movie& movie, const Playhead& playhead, const Matrix& toDevice,
                    const ColorTransform& transform)
{
    if (!playhead.parent())
        rootToDevice_ = toDevice;
    // Each mask here: its clip depth; it covers the objects above it up to that depth.
    std::vector<int> clipDepths;
    shapes_.setBitmaps(&movie);
    if (const Drawing* drawing = playhead.drawing(); drawing && !drawing->empty())
        shapes_.draw(canvas, *drawing->shape(), toDevice, transform);
    for (const auto& [depth, instance] : playhead.displayList()) {
        while (!clipDepths.empty() && depth > clipDepths.back()) {
            clipDepths.pop_back();
            popMask();
        }
        const Matrix matrix = toDevice * instance.matrix;
        if (instance.clipDepth != 0) {
            if (instance.clipDepth <= depth || masks_.size() >= kMaxMasks)
                continue;
            const Instance& maskInstance = instance;
            pushMask(canvas, [&](std::uint8_t* mask) { drawMask(canvas, movie, maskInstance, matrix, mask, 0); });
            clipDepths.push_back(instance.clipDepth);
            continue;
        }
        for (auto under = instance.beneath.rbegin(); under != instance.beneath.rend(); ++under)
            drawCharacter(canvas, movie, under->characterId, under->ratio, toDevice * under->matrix,
                          transform * under->colorTransform);
        if (instance.visible)
            drawObject(canvas, movie, placedObject(instance), matrix, transform * instance.colorTransform);
        shapes_.setBitmaps(&movie);
    }
    for (; !clipDepths.empty(); clipDepths.pop_back())
        popMask();
}

void Renderer::drawCharacter(const Canvas& canvas, const Movie& movie, std::uint16_t characterId, std::uint16_t ratio,
                             const Matrix& toDevice, const ColorTransform& colors)
{
    if (const Shape* shape = movie.shape(characterId, ratio))
        shapes_.draw(canvas, *shape, toDevice, colors);
    else
        text_.draw(shapes_, canvas, movie, characterId, toDevice, colors);
}

void Renderer::drawObject(const Canvas& canvas, const Movie& movie, DrawnObject object, const Matrix& toDevice,
                          const ColorTransform& colors)
{
    const BlendMode mode = object.placed.blendMode;
    if ((mode == BlendMode::Alpha || mode == BlendMode::Erase) && layersOpen_ == 0)
        stageErased_ = true;
    if (const Shape* shape = blendedFillByFill(movie, object)) {
        shapes_.setBlendMode(mode);
        shapes_.draw(canvas, *shape, toDevice, colors);
        shapes_.setBlendMode(BlendMode::Normal);
    } else if (drawnApart(object) && layersOpen_ < kMaxLayers) {
        drawApart(canvas, movie, object, toDevice, colors);
    } else {
        drawContent(canvas, movie, object, toDevice, colors);
    }
}

void Renderer::drawContent(const Canvas& canvas, const Movie& movie, DrawnObject object, const Matrix& toDevice,
                           const ColorTransform& colors)
{
    const Instance& instance = object.placed;
    if (instance.opaqueBackground)
        drawOpaqueBackground(canvas, movie, object, toDevice, colors);
    if (const Playhead* timeline = object.timeline) {
        const auto& loaded = timeline->loadedMovie();
        const Movie& shown = loaded ? *loaded : movie;
        if (!drawThroughGrid(canvas, shown, *timeline, toDevice, colors))
            drawClip(canvas, shown, *timeline, toDevice, colors);
    } else if (instance.field) {
        text_.drawField(shapes_, canvas, movie, *instance.field, toDevice, colors);
    } else if (instance.bitmap) {
        shapes_.draw(canvas, *instance.bitmap, toDevice, colors);
    } else {
        drawCharacter(canvas, movie, instance.characterId, instance.ratio, toDevice, colors);
    }
}

void Renderer::drawOpaqueBackground(const Canvas& canvas, const Movie& movie, DrawnObject object,
                                    const Matrix& toDevice, const ColorTransform& colors)
{
    const auto box = objectBounds(movie, object, Matrix{});
    if (!box)
        return;
    const Point corners[] = {toDevice.apply({box->xMin, box->yMin}), toDevice.apply({box->xMax, box->yMin}),
                             toDevice.apply({box->xMax, box->yMax}), toDevice.apply({box->xMin, box->yMax})};
    Outline outline;
    for (std::size_t i = 0; i < 4; ++i)
        outline.addLine(corners[i], corners[(i + 1) % 4]);
    const std::uint32_t color = *object.placed.opaqueBackground;
    const Rgba fill{static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                    static_cast<std::uint8_t>(color), 255};
    shapes_.fill(canvas, outline, FillRule::NonZero, fill, colors);
}

void Renderer::drawApart(const Canvas& canvas, const Movie& movie, DrawnObject object, const Matrix& toDevice,
                         const ColorTransform& colors)
{
    const Instance& instance = object.placed;
    const PixelRect whole{0, 0, canvas.width, canvas.height};
    const auto box = deviceBox(movie, object, toDevice);
    if (instance.cacheAsBitmap && box) {
        if (const Layer* cached = cachedLayer(movie, object, toDevice, colors, *box)) {
            composite(canvas, *cached, instance.blendMode);
            return;
        }
    }
    // What lies just off the canvas still spreads onto it through the filters.
    const FilterMargins reach = filterMargins(instance.filters, filterScale(toDevice));
    const PixelRect within{-reach.right, -reach.bottom, canvas.width + reach.left, canvas.height + reach.top};
    const PixelRect area = box ? box->intersected(within) : whole;
    if (area.empty())
        return;
    Layer layer = drawLayer(movie, object, toDevice, colors, area);
    finishLayer(layer, instance, colors, filterScale(toDevice));
    composite(canvas, layer, instance.blendMode);
    if (spareLayers_.size() < kMaxSpareLayers)
        spareLayers_.push_back(std::move(layer.pixels));
}

const Layer* Renderer::cachedLayer(const Movie& movie, DrawnObject object, const Matrix& toDevice,
                                   const ColorTransform& colors, const PixelRect& box)
{
    const void* key = object.timeline ? static_cast<const void*>(object.timeline) : &object.placed;
    Look look;
    if (!cache_.fits(key, box.area()) || !describeLook(movie, object, colors, toDevice, look))
        return nullptr;
    if (const Layer* kept = cache_.find(key, look, toDevice))
        return kept;
    Layer layer = drawLayer(movie, object, toDevice, colors, box);
    finishLayer(layer, object.placed, colors, filterScale(toDevice));
    return cache_.store(key, std::move(look), toDevice, std::move(layer));
}

Layer Renderer::drawLayer(const Movie& movie, DrawnObject object, const Matrix& toDevice,
                          const ColorTransform& colors, const PixelRect& area)
{
    Layer layer{area, {}};
    if (!spareLayers_.empty()) {
        layer.pixels = std::move(spareLayers_.back());
        spareLayers_.pop_back();
    }
    layer.pixels.assign(static_cast<std::size_t>(area.area()), 0);
    // The masks in force apply when the layer is composited, not inside it.
    auto outerMasks = std::exchange(masks_, {});
    const Matrix shift = Matrix::translate(-area.x0, -area.y0);
    const Matrix outerRoot = std::exchange(rootToDevice_, shift * rootToDevice_);
    shapes_.setMask(nullptr);
    ++layersOpen_;
    drawContent(layer.canvas(), movie, object, shift * toDevice,
                blendsAsGroup(object.placed) ? ColorTransform{} : colors);
    --layersOpen_;
    masks_ = std::move(outerMasks);
    rootToDevice_ = outerRoot;
    shapes_.setMask(masks_.empty() ? nullptr : masks_.back().data());
    return layer;
}

void Renderer::finishLayer(Layer& layer, const Instance& instance, const ColorTransform& colors, FilterScale scale)
{
    if (blendsAsGroup(instance))
        recolor(layer, colors);
    if (instance.filters.empty())
        return;
    // Too large to filter: the object shows as it is.
    auto filtered = applyFilters(layer.canvas(), instance.filters, scale);
    if (!filtered)
        return;
    layer.area = PixelRect{layer.area.x0 + filtered->offsetX, layer.area.y0 + filtered->offsetY,
                           layer.area.x0 + filtered->offsetX + filtered->width,
                           layer.area.y0 + filtered->offsetY + filtered->height};
    layer.pixels = std::move(filtered->pixels);
}

void Renderer::composite(const Canvas& canvas, const Layer& layer, BlendMode mode)
{
    const PixelRect common = layer.area.intersected({0, 0, canvas.width, canvas.height});
    const std::uint8_t* mask = masks_.empty() ? nullptr : masks_.back().data();
    for (int y = common.y0; y < common.y1; ++y) {
        const std::uint32_t* from = layer.row(y - layer.area.y0) + (common.x0 - layer.area.x0);
        const std::uint8_t* coverage =
            mask ? mask + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) + common.x0 : nullptr;
        compositeRow(mode, canvas.row(y) + common.x0, from, coverage, common.width());
    }
}

bool Renderer::drawThroughGrid(const Canvas& canvas, const Movie& movie, const Playhead& clip, const Matrix& toDevice,
                               const ColorTransform& colors)
{
    const auto& grid = clip.scalingGrid();
    if (!grid || masks_.size() >= kMaxMasks)
        return false;
    // Scaled by itself or by the clips it lies in alike; the window's zoom scales the whole stage.
    const double scaleX = std::hypot(toDevice.a, toDevice.b) / stagePixelsPerTwip_;
    const double scaleY = std::hypot(toDevice.c, toDevice.d) / stagePixelsPerTwip_;
    constexpr double kUnscaled = 1e-9;
    if (std::abs(scaleX - 1) < kUnscaled && std::abs(scaleY - 1) < kUnscaled)
        return false;
    const auto content = contentBounds(movie, clip, Matrix{});
    const auto pieces = content ? scalingGridPieces(*content, *grid, scaleX, scaleY) : std::vector<GridPiece>();
    for (const GridPiece& piece : pieces) {
        const Matrix pieceToDevice = toDevice * piece.place;
        pushMask(canvas, [&](std::uint8_t* mask) { shapes_.drawMask(canvas, mask, pixelAligned(piece.area, pieceToDevice)); });
        drawClip(canvas, movie, clip, pieceToDevice, colors);
        popMask();
    }
    return !pieces.empty();
}

void Renderer::drawClip(const Canvas& canvas, const Movie& movie, const Playhead& clip, const Matrix& toDevice,
                        const ColorTransform& colors)
{
    if (clip.masksAnother())
        return;
    const auto mask = clip.mask();
    if (!mask || masks_.size() >= kMaxMasks) {
        draw(canvas, movie, clip, toDevice, colors);
        return;
    }
    const Matrix maskToDevice = rootToDevice_ * clipToRoot(*mask);
    pushMask(canvas, [&](std::uint8_t* coverage) { drawTimelineMask(canvas, movie, *mask, maskToDevice, coverage, 0); });
    draw(canvas, movie, clip, toDevice, colors);
    popMask();
}

template <typename Paint>
void Renderer::pushMask(const Canvas& canvas, Paint&& paint)
{
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height));
    paint(mask.data());
    if (!masks_.empty())
        for (std::size_t i = 0; i < mask.size(); ++i)
            mask[i] = static_cast<std::uint8_t>((mask[i] * masks_.back()[i] + 127) / 255);
    masks_.push_back(std::move(mask));
    shapes_.setMask(masks_.back().data());
}

void Renderer::popMask()
{
    masks_.pop_back();
    shapes_.setMask(masks_.empty() ? nullptr : masks_.back().data());
}

void Renderer::drawMask(const Canvas& canvas, const Movie& movie, const Instance& instance, const Matrix& toDevice,
                        std::uint8_t* mask, int nesting)
{
    if (instance.sprite)
        drawTimelineMask(canvas, movie, *instance.sprite, toDevice, mask, nesting);
    else if (instance.bitmap)
        shapes_.drawMask(canvas, mask, *instance.bitmap, toDevice);
    else if (const Shape* shape = movie.shape(instance.characterId, instance.ratio))
        shapes_.drawMask(canvas, mask, *shape, toDevice);
}

void Renderer::drawTimelineMask(const Canvas& canvas, const Movie& movie, const Playhead& timeline,
                                const Matrix& toDevice, std::uint8_t* mask, int nesting)
{
    if (nesting >= kMaxNesting)
        return;
    if (const Drawing* drawing = timeline.drawing(); drawing && !drawing->empty())
        shapes_.drawMask(canvas, mask, *drawing->shape(), toDevice);
    for (const auto& [depth, child] : timeline.displayList())
        if (child.clipDepth == 0)
            drawMask(canvas, movie, child, toDevice * child.matrix, mask, nesting + 1);
}

Matrix showAll(const Rect& stage, int width, int height)
{
    const double stageWidth = static_cast<double>(stage.width()) / 20.0;
    const double stageHeight = static_cast<double>(stage.height()) / 20.0;
    if (stageWidth <= 0 || stageHeight <= 0 || width <= 0 || height <= 0)
        return Matrix::scale(0, 0);
    const double scale = std::min(width / stageWidth, height / stageHeight);
    const double left = (width - stageWidth * scale) / 2;
    const double top = (height - stageHeight * scale) / 2;
    return Matrix::translate(left, top) * Matrix::scale(scale / 20.0, scale / 20.0) *
           Matrix::translate(-stage.xMin, -stage.yMin);
}

void fillCanvas(const Canvas& canvas, std::uint32_t color)
{
    for (int y = 0; y < canvas.height; ++y)
        std::fill(canvas.row(y), canvas.row(y) + canvas.width, color);
}

}
