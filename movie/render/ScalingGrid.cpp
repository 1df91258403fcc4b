/*
 * Splits a clip's content into at most nine pieces along its scaling grid, each with a
 * scale-and-offset matrix, so that corners keep their size on the stage while the parts between
 * them stretch. axisSpans works out one axis as three source spans and where each goes. stretch
 * turns a span into a factor and an offset. scalingGridPieces crosses the row spans with the
 * column spans and drops the empty ones.
 */
#include "movie/render/ScalingGrid.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace movie {

namespace {

// One axis: three spans of the content and where each one goes.
struct Span {
    double from0 = 0;
    double from1 = 0;
    double to0 = 0;
    double to1 = 0;
};

std::array<Span, 3> axisSpans(double low, double high, double line0, double line1, double scale)
{
    const double first = std::clamp(line0, low, high);
    const double second = std::clamp(line1, first, high);
    double before = (first - low) / scale;
    double after = (high - second) / scale;
    const double whole = high - low;
    // Corners that would overlap share what there is.
    if (before + after > whole) {
        const double shrink = whole / (before + after);
        before *= shrink;
        after *= shrink;
    }
    return {{{low, first, low, low + before}, {first, second, low + before, high - after}, {second, high, high - after, high}}};
}

// Maps [from0, from1] onto [to0, to1]: a factor and an offset.
std::pair<double, double> stretch(const Span& span)
{
    // Only called for spans with nonzero source and target widths, because the caller filters out
    // the others first. Example: [20,80]→[10,90] gives factor 80/60 ≈ 1.333 and offset 10 −
    // 20·1.333 ≈ −16.67.
    const double factor = (span.to1 - span.to0) / (span.from1 - span.from0);
    return {factor, span.to0 - span.from0 * factor};
}

bool usable(double scale)
{
    return std::isfinite(scale) && scale > 0;
}

}

std::vector<GridPiece> scalingGridPieces(const Box& content, const Rect& grid, double scaleX, double scaleY)
{
    if (!usable(scaleX) || !usable(scaleY) || grid.xMax <= grid.xMin || grid.yMax <= grid.yMin ||
        content.xMax <= content.xMin || content.yMax <= content.yMin)
        return {};
    const auto across = axisSpans(content.xMin, content.xMax, grid.xMin, grid.xMax, scaleX);
    const auto down = axisSpans(content.yMin, content.yMax, grid.yMin, grid.yMax, scaleY);
    std::vector<GridPiece> pieces;
    for (const Span& row : down) {
        for (const Span& column : across) {
            // Skips pieces empty in source or target; this also keeps stretch from dividing by
            // zero.
            if (row.from1 <= row.from0 || column.from1 <= column.from0 || row.to1 <= row.to0 || column.to1 <= column.to0)
                continue;
            const auto [sx, tx] = stretch(column);
            const auto [sy, ty] = stretch(row);
            pieces.push_back({{column.from0, row.from0, column.from1, row.from1}, {sx, 0, 0, sy, tx, ty}});
        }
    }
    return pieces;
}

}
