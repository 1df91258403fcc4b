#include "movie/display/Drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace movie {

namespace {

// Far enough for any stage, near enough that sums of coordinates cannot overflow.
constexpr double kMaxCoordinate = 1 << 28;

std::int32_t twips(double value)
{
    if (!std::isfinite(value))
        return 0;
    return static_cast<std::int32_t>(std::lround(std::clamp(value, -kMaxCoordinate, kMaxCoordinate)));
}

Point toTwips(Point pixels)
{
    return {static_cast<double>(twips(pixels.x * 20)), static_cast<double>(twips(pixels.y * 20))};
}

std::uint64_t nextRevision()
{
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

}

void Drawing::clear()
{
    *this = Drawing{};
    touch();
}

void Drawing::lineStyle(std::optional<LineStyle> line)
{
    line_ = std::move(line);
    lineIndex_ = 0;
    if (line_ && !shape_.layers.empty() && shape_.layers.back().lines.size() < 0xFFFF) {
        auto& lines = shape_.layers.back().lines;
        lines.push_back(*line_);
        lineIndex_ = static_cast<std::uint16_t>(lines.size());
    }
}

void Drawing::beginFill(const FillStyle& fill)
{
    endFill();
    ShapeLayer next;
    next.fills.push_back(fill);
    if (line_)
        next.lines.push_back(*line_);
    lineIndex_ = line_ ? 1 : 0;
    shape_.layers.push_back(std::move(next));
    filling_ = true;
    layerOpen_ = true;
    fillStart_ = pen_;
}

void Drawing::endFill()
{
    if (!filling_)
        return;
    closeFill();
    filling_ = false;
    layerOpen_ = false;
}

void Drawing::moveTo(Point to)
{
    if (filling_)
        closeFill();
    pen_ = toTwips(to);
    fillStart_ = pen_;
}

void Drawing::lineTo(Point to)
{
    const Point end = toTwips(to);
    addEdge({(pen_.x + end.x) / 2, (pen_.y + end.y) / 2}, end, false);
}

void Drawing::curveTo(Point control, Point to)
{
    addEdge(toTwips(control), toTwips(to), true);
}

std::optional<Rect> Drawing::bounds() const
{
    return bounds_;
}

std::shared_ptr<const Shape> Drawing::shape() const
{
    if (!snapshot_) {
        auto copy = std::make_shared<Shape>(shape_);
        copy->bounds = bounds_.value_or(Rect{});
        snapshot_ = std::move(copy);
    }
    return snapshot_;
}

ShapeLayer& Drawing::layer()
{
    // Strokes after a fill ended go above it, in a layer of their own.
    if (shape_.layers.empty() || (!filling_ && !layerOpen_ && !shape_.layers.back().fills.empty())) {
        ShapeLayer next;
        if (line_)
            next.lines.push_back(*line_);
        lineIndex_ = line_ ? 1 : 0;
        shape_.layers.push_back(std::move(next));
    }
    return shape_.layers.back();
}

void Drawing::addEdge(Point bend, Point end, bool curved)
{
    if (edgeCount_ >= kMaxEdges)
        return;
    ShapeLayer& target = layer();
    const std::uint16_t line = lineIndex_;
    if (line == 0 && !filling_) {
        pen_ = end;  // an edge neither stroked nor filled draws nothing
        return;
    }
    Edge edge;
    edge.x0 = static_cast<std::int32_t>(pen_.x);
    edge.y0 = static_cast<std::int32_t>(pen_.y);
    edge.cx = static_cast<std::int32_t>(bend.x);
    edge.cy = static_cast<std::int32_t>(bend.y);
    edge.x1 = static_cast<std::int32_t>(end.x);
    edge.y1 = static_cast<std::int32_t>(end.y);
    edge.fill1 = filling_ ? 1 : 0;
    edge.line = line;
    edge.curved = curved;
    target.edges.push_back(edge);
    ++edgeCount_;
    const double reach = line ? target.lines[line - 1].width / 2.0 : 0;
    include(pen_, reach);
    if (curved)
        include(bend, reach);
    include(end, reach);
    pen_ = end;
    touch();
}

void Drawing::closeFill()
{
    if (pen_.x != fillStart_.x || pen_.y != fillStart_.y)
        addEdge({(pen_.x + fillStart_.x) / 2, (pen_.y + fillStart_.y) / 2}, fillStart_, false);
}

void Drawing::include(Point p, double reach)
{
    const Rect box{twips(p.x - reach), twips(p.x + reach), twips(p.y - reach), twips(p.y + reach)};
    if (!bounds_) {
        bounds_ = box;
        return;
    }
    bounds_->xMin = std::min(bounds_->xMin, box.xMin);
    bounds_->xMax = std::max(bounds_->xMax, box.xMax);
    bounds_->yMin = std::min(bounds_->yMin, box.yMin);
    bounds_->yMax = std::max(bounds_->yMax, box.yMax);
}

void Drawing::touch()
{
    revision_ = nextRevision();
    snapshot_.reset();
}

std::uint64_t Drawing::shownRevision() const
{
    std::uint64_t revision = revision_;
    for (const ShapeLayer& layer : shape_.layers)
        for (const FillStyle& fill : layer.fills)
            revision += fill.image ? fill.image->revision : 0;
    return revision;
}

}
