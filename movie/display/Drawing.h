#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "movie/format/Shape.h"

namespace movie {

// What a clip's scripts draw with lines and fills (the drawing methods of clips), kept as a
// shape in the clip's own twips; it shows under the clip's children.
// Each fill begun is a layer of its own, so later fills cover earlier ones as they are drawn.
class Drawing {
public:
    // Edges one clip may hold; past it drawing calls are ignored, so a runaway loop stays small.
    static constexpr std::size_t kMaxEdges = 1u << 18;

    void clear();
    // Strokes the edges drawn from now on; nothing stops stroking.
    void lineStyle(std::optional<LineStyle> line);
    // Fills what is drawn from now on until endFill(); a fill already open ends first.
    void beginFill(const FillStyle& fill);
    // Closes the open fill's outline back to where it started.
    void endFill();
    void moveTo(Point to);
    void lineTo(Point to);
    void curveTo(Point control, Point to);

    bool empty() const { return edgeCount_ == 0; }
    // The box around every edge and the strokes on them; nothing before anything is drawn.
    std::optional<Rect> bounds() const;
    // The shape as it stands, shared so that a renderer may hold it while scripts draw on.
    std::shared_ptr<const Shape> shape() const;
    // Changes whenever what is drawn changes, across every drawing of the player.
    std::uint64_t revision() const { return revision_; }
    // revision() plus the changes scripts made since to the bitmaps its fills show.
    std::uint64_t shownRevision() const;

private:
    ShapeLayer& layer();
    // An edge from the pen, in twips; a straight one has its midpoint as control point.
    void addEdge(Point bend, Point end, bool curved);
    void closeFill();
    void include(Point p, double reach);
    void touch();

    Shape shape_;
    std::optional<LineStyle> line_;
    // Index of the current line style in the last layer, 0 for none.
    std::uint16_t lineIndex_ = 0;
    bool filling_ = false;
    // The layer new edges go to is still the one the open fill began.
    bool layerOpen_ = false;
    Point pen_;
    Point fillStart_;
    std::size_t edgeCount_ = 0;
    std::optional<Rect> bounds_;
    std::uint64_t revision_ = 0;
    mutable std::shared_ptr<const Shape> snapshot_;
};

}
