/*
 * Rasterizes shapes onto a canvas in bands of rows. For each layer, buildFills gathers the edges
 * into one device-space outline per fill style. A single used fill is drawn straight, while
 * several are summed in a float band buffer by drawMerged. Each line style is then stroked into
 * its own outline. Every run of coverage passes through masked() and the blend mode set on the
 * renderer. Scratch buffers live in the object and are reused between calls, so its methods are
 * not reentrant.
 */
#include "movie/render/ShapeRenderer.h"

#include <algorithm>
#include <cmath>

#include "movie/render/Blend.h"
#include "movie/render/BlendModes.h"
#include "movie/render/Paint.h"
#include "movie/render/Stroker.h"

namespace movie {

namespace {

// The rasterizer works on at most this many rows at a time, and drawMerged's float buffers hold
// one band of this height at full canvas width.
constexpr int kBandRows = 64;

struct RowSpan {
    int first = 0;
    int last = 0;
};

// Rows [first, last) of the canvas that device rows top..bottom touch.
RowSpan rowsOf(float top, float bottom, int height)
{
    // The negated test also rejects NaN bounds, giving an empty span. Example: top −3.2, bottom
    // 10.4, height 8 gives rows [0,8).
    if (!(top < bottom))
        return {};
    const int first = static_cast<int>(std::clamp(std::floor(top), 0.0f, static_cast<float>(height)));
    const int last = static_cast<int>(std::clamp(std::ceil(bottom), 0.0f, static_cast<float>(height)));
    return {first, last};
}

Point point(std::int32_t x, std::int32_t y) { return {static_cast<double>(x), static_cast<double>(y)}; }

}

// Layers are drawn in order, so later layers lie over earlier ones.
void ShapeRenderer::draw(const Canvas& canvas, const Shape& shape, const Matrix& toDevice,
                         const ColorTransform& transform)
{
    for (const auto& layer : shape.layers)
        drawLayer(canvas, layer, toDevice, transform);
}

// Only fills count toward a mask; line styles are ignored. Each layer's outlines are rebuilt into
// fills_ before they are read.
void ShapeRenderer::drawMask(const Canvas& canvas, std::uint8_t* mask, const Shape& shape, const Matrix& toDevice)
{
    for (const auto& layer : shape.layers) {
        buildFills(canvas, layer, toDevice);
        for (std::size_t i = 0; i < layer.fills.size(); ++i)
            drawMask(canvas, mask, fills_[i].outline);
    }
}

void ShapeRenderer::drawMask(const Canvas& canvas, std::uint8_t* mask, const Outline& outline)
{
    const RowSpan rows = rowsOf(outline.top(), outline.bottom(), canvas.height);
    // Each band resets the rasterizer and adds the whole outline again; the rasterizer is given
    // only the rows of that band.
    for (int band = rows.first; band < rows.last; band += kBandRows) {
        rasterizer_.reset(canvas.width, band, std::min(kBandRows, rows.last - band));
        rasterizer_.add(outline);
        rasterizer_.sweep(FillRule::EvenOdd, [&](int y, int x, int count, const std::uint8_t* coverage, std::uint8_t constant) {
            std::uint8_t* row = mask + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) +
                                static_cast<std::size_t>(x);
            for (int k = 0; k < count; ++k)
                row[k] = std::max(row[k], coverage ? coverage[k] : constant);
        });
    }
}

void ShapeRenderer::fill(const Canvas& canvas, const Outline& outline, FillRule rule, Rgba color,
                         const ColorTransform& transform)
{
    FillStyle style;
    style.color = color;
    // The outline is already in device space, so the paint gets an identity matrix.
    const Paint paint(style, Matrix{}, transform);
    if (!outline.empty() && paint.visible())
        drawDirect(canvas, outline, rule, paint);
}

const std::uint8_t* ShapeRenderer::masked(const Canvas& canvas, int y, int x, int count,
                                          const std::uint8_t* coverage, std::uint8_t constant)
{
    // Without a mask the run's own pointer is returned, and it may be null with the constant in
    // force. With a mask the result is always a full array in a reused buffer, valid until the
    // next call. Example: coverage 255 and mask 128 give (32640+127)/255 = 128.
    if (!mask_)
        return coverage;
    if (maskedCoverage_.size() < static_cast<std::size_t>(count))
        maskedCoverage_.resize(static_cast<std::size_t>(count));
    const std::uint8_t* row = mask_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) +
                              static_cast<std::size_t>(x);
    for (int k = 0; k < count; ++k) {
        const std::uint32_t c = coverage ? coverage[k] : constant;
        maskedCoverage_[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>((c * row[k] + 127) / 255);
    }
    return maskedCoverage_.data();
}

Paint ShapeRenderer::paint(const FillStyle& style, const Matrix& toDevice, const ColorTransform& transform) const
{
    // A fill's own image comes first. Otherwise a bitmap fill looks its id up in the source, and
    // anything else gets no bitmap.
    const Bitmap* bitmap = style.image ? style.image.get()
                           : style.kind == FillKind::Bitmap && bitmaps_ ? bitmaps_->bitmap(style.bitmapId)
                                                                        : nullptr;
    return Paint(style, toDevice, transform, bitmap);
}

void ShapeRenderer::drawLayer(const Canvas& canvas, const ShapeLayer& layer, const Matrix& toDevice,
                              const ColorTransform& transform)
{
    buildFills(canvas, layer, toDevice);
    std::vector<StyledOutline*> used;
    for (std::size_t i = 0; i < layer.fills.size(); ++i)
        if (!fills_[i].outline.empty())
            used.push_back(&fills_[i]);
    // One fill has no shared edges to seam, so it goes straight to the canvas. Several are merged
    // so their common edges add up to full coverage.
    if (used.size() == 1) {
        const Paint single = paint(*used.front()->fill, toDevice, transform);
        if (single.visible())
            drawDirect(canvas, used.front()->outline, FillRule::EvenOdd, single);
    } else if (used.size() > 1) {
        drawMerged(canvas, used, toDevice, transform);
    }
    // Line styles are 1-based, matching each edge's line index. Edges whose index is 0 or out of
    // range are never stroked. Strokes go over all fills and use non-zero winding, so overlapping
    // stroke pieces do not cancel.
    for (std::size_t style = 1; style <= layer.lines.size(); ++style) {
        stroke_.clear();
        buildStroke(layer, style, toDevice, stroke_);
        const Paint line = paint(layer.lines[style - 1].fill, toDevice, transform);
        if (!stroke_.empty() && line.visible())
            drawDirect(canvas, stroke_, FillRule::NonZero, line);
    }
}

void ShapeRenderer::buildFills(const Canvas& canvas, const ShapeLayer& layer, const Matrix& toDevice)
{
    const std::size_t count = layer.fills.size();
    // fills_ only grows. Entries past this layer's count keep stale outlines but are never read
    // for this layer.
    if (fills_.size() < count)
        fills_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        fills_[i].outline.clear();
        fills_[i].fill = &layer.fills[i];
    }
    Outline edge;
    for (const auto& e : layer.edges) {
        // Fill indices are 1-based, with 0 meaning no fill; an index past the layer's fills is
        // treated as none. An edge with the same fill on both sides would cancel within that one
        // region, so it is skipped.
        const bool has0 = e.fill0 != 0 && e.fill0 <= count;
        const bool has1 = e.fill1 != 0 && e.fill1 <= count;
        if ((!has0 && !has1) || e.fill0 == e.fill1)
            continue;
        const Point a = toDevice.apply(point(e.x0, e.y0));
        const Point b = toDevice.apply(point(e.x1, e.y1));
        edge.clear();
        if (e.curved)
            edge.addQuad(a, toDevice.apply(point(e.cx, e.cy)), b, canvas.width, canvas.height);
        else
            edge.addLine(a, b);
        // The two sides of an edge see it run in opposite directions.
        if (has1)
            fills_[e.fill1 - 1u].outline.append(edge);
        if (has0)
            fills_[e.fill0 - 1u].outline.addReversed(edge);
    }
}

void ShapeRenderer::buildStroke(const ShapeLayer& layer, std::size_t style, const Matrix& toDevice,
                                Outline& out)
{
    const LineStyle& line = layer.lines[style - 1];
    StrokeStyle stroke;
    // The square root of the determinant's magnitude is the mean linear scale. For a uniform 1/20
    // scale it is 0.05, so a 40-twip line gets half-width 1. The 0.5 floor keeps hairlines one
    // pixel wide.
    const double scale = std::sqrt(std::fabs(toDevice.determinant()));
    stroke.halfWidth = std::max(0.5, line.width * scale / 2);
    stroke.startCap = line.startCap;
    stroke.endCap = line.endCap;
    stroke.join = line.join;
    stroke.miterLimit = std::max(1.0, line.miterLimit);

    std::vector<Point> points;
    std::int32_t lastX = 0;
    std::int32_t lastY = 0;
    auto flush = [&] {
        if (points.empty())
            return;
        // A polyline is closed only when it has more than two points, ends where it began, and the
        // style allows closing; otherwise the caps apply.
        const bool closed = !line.noClose && points.size() > 2 && std::fabs(points.front().x - points.back().x) < 1e-6 &&
                            std::fabs(points.front().y - points.back().y) < 1e-6;
        strokePolyline(std::move(points), closed, stroke, out);
        points.clear();
    };
    for (const auto& e : layer.edges) {
        if (e.line != style)
            continue;
        // Connection is judged on integer twips before transforming. An edge that does not start
        // where the last one ended begins a new polyline.
        if (points.empty() || e.x0 != lastX || e.y0 != lastY) {
            flush();
            points.push_back(toDevice.apply(point(e.x0, e.y0)));
        }
        const Point end = toDevice.apply(point(e.x1, e.y1));
        if (e.curved)
            flattenQuad(points.back(), toDevice.apply(point(e.cx, e.cy)), end, points);
        else
            points.push_back(end);
        lastX = e.x1;
        lastY = e.y1;
    }
    flush();
}

void ShapeRenderer::drawDirect(const Canvas& canvas, const Outline& outline, FillRule rule, const Paint& paint)
{
    const RowSpan rows = rowsOf(outline.top(), outline.bottom(), canvas.height);
    for (int top = rows.first; top < rows.last; top += kBandRows) {
        rasterizer_.reset(canvas.width, top, std::min(kBandRows, rows.last - top));
        rasterizer_.add(outline);
        rasterizer_.sweep(rule, [&](int y, int x, int count, const std::uint8_t* coverage, std::uint8_t constant) {
            // The mask is applied before any blending, so every path below sees the masked
            // coverage.
            coverage = masked(canvas, y, x, count, coverage, constant);
            std::uint32_t* row = canvas.row(y) + x;
            if (blendMode_ != BlendMode::Normal) {
                blendRun(row, paint, y, x, count, coverage, constant);
                return;
            }
            if (paint.solid()) {
                blendRowSolid(row, paint.color(), coverage, constant, count);
                return;
            }
            if (shaded_.size() < static_cast<std::size_t>(count))
                shaded_.resize(static_cast<std::size_t>(count));
            paint.shade(y, x, count, shaded_.data());
            blendRow(row, shaded_.data(), coverage, constant, count);
        });
    }
}

void ShapeRenderer::blendRun(std::uint32_t* row, const Paint& paint, int y, int x, int count,
                             const std::uint8_t* coverage, std::uint8_t constant)
{
    const auto length = static_cast<std::size_t>(count);
    // Only a partial constant coverage is spread into a buffer; a run at full coverage passes on
    // its null pointer.
    if (!coverage && constant != 255) {
        constantCoverage_.assign(length, constant);
        coverage = constantCoverage_.data();
    }
    if (paint.solid()) {
        compositeRowSolid(blendMode_, row, paint.color(), coverage, count);
        return;
    }
    if (shaded_.size() < length)
        shaded_.resize(length);
    paint.shade(y, x, count, shaded_.data());
    compositeRow(blendMode_, row, shaded_.data(), coverage, count);
}

bool ShapeRenderer::blendsFillByFill(const Shape& shape)
{
    // A single fill with no lines cannot overlap itself, so compositing it by mode as it is drawn
    // matches compositing it as a whole.
    return shape.layers.size() == 1 && shape.layers.front().lines.empty() && shape.layers.front().fills.size() == 1;
}

void ShapeRenderer::drawMerged(const Canvas& canvas, std::vector<StyledOutline*> fills, const Matrix& toDevice,
                               const ColorTransform& transform)
{
    std::vector<Paint> paints;
    float top = 1e30f;
    float bottom = -1e30f;
    for (auto* fill : fills) {
        paints.push_back(paint(*fill->fill, toDevice, transform));
        top = std::min(top, fill->outline.top());
        bottom = std::max(bottom, fill->outline.bottom());
    }
    const RowSpan rows = rowsOf(top, bottom, canvas.height);
    const std::size_t width = static_cast<std::size_t>(canvas.width);
    for (int band = rows.first; band < rows.last; band += kBandRows) {
        const int height = std::min(kBandRows, rows.last - band);
        // The buffers stay zero between bands: each band clears what it used.
        const std::size_t cells = width * static_cast<std::size_t>(kBandRows);
        if (covered_.size() < cells) {
            layer_.assign(cells * 4, 0.0f);
            covered_.assign(cells, 0.0f);
        }
        int minX = canvas.width;
        int maxX = 0;
        // Where regions of two styles overlap, the later style shows alone: each pixel's
        // coverage goes to the styles from the last one down until the pixel is full.
        for (std::size_t i = fills.size(); i-- > 0;) {
            if (!paints[i].visible())
                continue;
            rasterizer_.reset(canvas.width, band, height);
            rasterizer_.add(fills[i]->outline);
            rasterizer_.sweep(FillRule::EvenOdd, [&](int y, int x, int count, const std::uint8_t* coverage,
                                                     std::uint8_t constant) {
                coverage = masked(canvas, y, x, count, coverage, constant);
                // The columns touched by any fill of the band bound both the write-back and the
                // clearing below.
                minX = std::min(minX, x);
                maxX = std::max(maxX, x + count);
                if (shaded_.size() < static_cast<std::size_t>(count))
                    shaded_.resize(static_cast<std::size_t>(count));
                paints[i].shade(y, x, count, shaded_.data());
                const std::size_t first = static_cast<std::size_t>(y - band) * width + static_cast<std::size_t>(x);
                float* cell = layer_.data() + first * 4;
                float* used = covered_.data() + first;
                for (int k = 0; k < count; ++k, cell += 4) {
                    // The coverage taken is capped by what the pixel still has free, then used to
                    // weight the shaded colour into the four sums.
                    const float c = std::min((coverage ? coverage[k] : constant) * (1.0f / 255.0f), 1.0f - used[k]);
                    if (c <= 0.0f)
                        continue;
                    used[k] += c;
                    const std::uint32_t p = shaded_[static_cast<std::size_t>(k)];
                    cell[0] += c * static_cast<float>(p & 0xFF);
                    cell[1] += c * static_cast<float>((p >> 8) & 0xFF);
                    cell[2] += c * static_cast<float>((p >> 16) & 0xFF);
                    cell[3] += c * static_cast<float>(p >> 24);
                }
            });
        }
        for (int y = band; y < band + height && minX < maxX; ++y) {
            std::uint32_t* row = canvas.row(y);
            const std::size_t first = static_cast<std::size_t>(y - band) * width + static_cast<std::size_t>(minX);
            float* cell = layer_.data() + first * 4;
            for (int x = minX; x < maxX; ++x, cell += 4) {
                // Cells with no alpha are left as they are on the canvas, but they are still
                // cleared below.
                if (cell[3] <= 0.0f)
                    continue;
                auto channel = [](float v, std::uint32_t limit) {
                    return std::min(limit, static_cast<std::uint32_t>(std::max(0.0f, v) + 0.5f));
                };
                // Each sum is rounded, with colour channels capped at the alpha. The summed pixel
                // is then composited once over the canvas, so no background shows through along
                // shared edges.
                const std::uint32_t a = channel(cell[3], 255);
                const std::uint32_t src = (a << 24) | (channel(cell[2], a) << 16) | (channel(cell[1], a) << 8) |
                                          channel(cell[0], a);
                row[x] = blendPixel(row[x], src, 255);
            }
            // Zeroing just the used columns restores the all-zero state that the next band and the
            // next merge rely on.
            const auto used = static_cast<std::size_t>(maxX - minX);
            std::fill_n(layer_.data() + first * 4, used * 4, 0.0f);
            std::fill_n(covered_.data() + first, used, 0.0f);
        }
    }
}

}
