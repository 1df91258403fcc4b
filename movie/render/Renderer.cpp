#include "movie/render/Renderer.h"

#include <algorithm>

#include "movie/display/Bounds.h"

namespace movie {

namespace {

// Masks in force at once; deeper ones are ignored rather than costing a canvas each.
constexpr std::size_t kMaxMasks = 8;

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
        if (!instance.visible)
            continue;
        const ColorTransform colors = transform * instance.colorTransform;
        if (instance.sprite) {
            const auto& loaded = instance.sprite->loadedMovie();
            drawClip(canvas, loaded ? *loaded : movie, *instance.sprite, matrix, colors);
            shapes_.setBitmaps(&movie);
        } else if (instance.field) {
            text_.drawField(shapes_, canvas, movie, *instance.field, matrix, colors);
        } else {
            drawCharacter(canvas, movie, instance.characterId, instance.ratio, matrix, colors);
        }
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
