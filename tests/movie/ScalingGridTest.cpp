/*
 * Tests scale-9 grids, a rectangle inside content that splits it into nine pieces whose corners
 * keep their on-screen size while the edges and middle stretch. The first two tests call
 * scalingGridPieces directly and use placedAreas to check where each piece lands, in the content's
 * own units. The remaining tests build movies whose sprite carries a DefineScalingGrid tag and
 * compare rendered pixels. They cover a script taking the grid away through scale9Grid, and a grid
 * clip scaled by its own matrix, by its parent's, or by both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "movie/render/ScalingGrid.h"
#include "support/MovieTestSupport.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

constexpr std::uint16_t kDefineScalingGrid = 78;
constexpr std::uint8_t kActionTrace = 0x26;

// Where the corners of each piece's area land, left to right and top to bottom.
std::vector<Box> placedAreas(const std::vector<GridPiece>& pieces)
{
    std::vector<Box> areas;
    for (const GridPiece& piece : pieces) {
        // Each piece carries the part of the content it draws and a matrix that places it, so
        // mapping two opposite corners gives the box it covers once placed.
        const Point from = piece.place.apply({piece.area.xMin, piece.area.yMin});
        const Point to = piece.place.apply({piece.area.xMax, piece.area.yMax});
        areas.push_back({from.x, from.y, to.x, to.y});
    }
    return areas;
}

TEST(ScalingGridTest, CornersKeepTheirSizeAndTheRestStretches)
{
    struct Case {
        const char* name;
        double scaleX;
        double scaleY;
        // Left, middle and right columns (top, middle and bottom rows alike) as they land.
        std::vector<double> columns;
        std::vector<double> rows;
    };
    // At scale 4 the 40-wide left column shrinks to 10 units so that it still shows 40 px, and the
    // right column (100 − 60 = 40) does the same; scale 2 halves the 20-high rows to 10. At scale
    // 1 the columns stay at 0, 40, 60 and 100, while scale 0.5 doubles the 20-high rows to 40.
    const Case cases[] = {
        {"stretched", 4, 2, {0, 10, 90, 100}, {0, 10, 90, 100}},
        {"one way only, the other shrunk", 1, 0.5, {0, 40, 60, 100}, {0, 40, 60, 100}},
        {"too small for the corners", 0.1, 0.1, {0, 50, 100}, {0, 50, 100}},
    };
    const Box content{0, 0, 100, 100};
    // The grid runs from 40 to 60 across and from 20 to 80 down, which leaves corners 40 wide and
    // 20 high.
    const Rect grid{40, 60, 20, 80};
    for (const Case& c : cases) {
        // At scale 0.1 the corners would need 400 units each, more than the content has, so the
        // middle column and row are dropped and the corners meet at 50.
        const auto areas = placedAreas(scalingGridPieces(content, grid, c.scaleX, c.scaleY));
        // There is one more boundary than there are columns: 4 boundaries give 3 columns and 9
        // pieces in a 3 by 3 grid, and the too-small case gives 2 by 2.
        const std::size_t columns = c.columns.size() - 1;
        ASSERT_EQ(areas.size(), columns * (c.rows.size() - 1)) << c.name;
        // Pieces come row by row from the top, so piece i sits in row i / columns and column i %
        // columns; with 3 columns, piece 4 is the middle piece.
        for (std::size_t i = 0; i < areas.size(); ++i) {
            const std::size_t row = i / columns;
            const std::size_t column = i % columns;
            EXPECT_NEAR(areas[i].xMin, c.columns[column], 1e-9) << c.name << " piece " << i;
            EXPECT_NEAR(areas[i].xMax, c.columns[column + 1], 1e-9) << c.name << " piece " << i;
            EXPECT_NEAR(areas[i].yMin, c.rows[row], 1e-9) << c.name << " piece " << i;
            EXPECT_NEAR(areas[i].yMax, c.rows[row + 1], 1e-9) << c.name << " piece " << i;
        }
    }
}

TEST(ScalingGridTest, UnusableGridsAndScalesDrawAsUsual)
{
    const Box content{0, 0, 100, 100};
    // A grid whose left edge lies right of its right edge, a zero or NaN scale, and empty content
    // all give no pieces, meaning the content is drawn unsplit.
    EXPECT_TRUE(scalingGridPieces(content, Rect{60, 40, 20, 80}, 2, 2).empty());
    EXPECT_TRUE(scalingGridPieces(content, Rect{40, 60, 20, 80}, 0, 2).empty());
    EXPECT_TRUE(scalingGridPieces(content, Rect{40, 60, 20, 80}, 2, std::nan("")).empty());
    EXPECT_TRUE(scalingGridPieces(Box{}, Rect{40, 60, 20, 80}, 2, 2).empty());
}

// Sprite 2: a blue 40 px square with a red 10 px top-left corner, its grid 10 px inside its edges.
void defineGridSquare(swf::Movie& movie)
{
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, px(40), px(40), kBlue));
    movie.defineShape(3, swf::ShapeBuilder::filledRectangle(0, 0, px(10), px(10), kRed));
    swf::Timeline square;
    // The red square goes at depth 2, above the blue one, so it covers the blue square's top-left
    // corner.
    square.placeObject(1, 1).placeObject(2, 3).showFrame();
    movie.defineSprite(2, square);
    swf::BitWriter grid;
    // The tag body is the character the grid belongs to, sprite 2, followed by the grid from 10 to
    // 30 px on both axes, which makes each corner 10 px square.
    grid.u16(2);
    grid.rect(px(10), px(30), px(10), px(30));
    movie.tag(kDefineScalingGrid, grid.take());
}

// The grid square in a clip "box", placed three times as wide and twice as high at (10, 10).
// The first frame shows the grid; the second takes it away by script.
swf::Bytes gridMovie()
{
    swf::Movie movie(160, 100);
    movie.background(kWhite);
    defineGridSquare(movie);
    swf::Place place;
    place.character = 2;
    place.name = "box";
    // Scaled 3 by 2 and placed at 10, the 40 px square spans 10 to 130 across and 10 to 90 down.
    place.matrix = swf::Matrix::scale(3, 2, px(10), px(10));
    movie.place(place);
    const auto traceGrid = [](swf::Bytecode& code) {
        return code.get("box").push("scale9Grid").op(swf::kActionGetMember).op(kActionTrace);
    };
    swf::Bytecode first;
    swf::script(movie, traceGrid(first)).showFrame();
    swf::Bytecode second;
    // Setting scale9Grid to null takes the grid away, so the second trace reads undefined.
    second.get("box").push("scale9Grid").pushNull().op(swf::kActionSetMember);
    swf::script(movie, traceGrid(second).op(swf::kActionStop)).showFrame();
    return movie.finish();
}

TEST(ScalingGridTest, AClipWithAGridKeepsItsCornersUntilAScriptTakesTheGridAway)
{
    Player player;
    std::vector<std::string> lines;
    player.setTraceHandler([&](std::string_view line) { lines.emplace_back(line); });
    ASSERT_EQ(player.load(gridMovie()), LoadResult::Ok);
    // Drawn the way the window draws, only what changed after the first time.
    Image withGrid(160, 100);
    player.renderUpdate(withGrid.data(), withGrid.width(), withGrid.height(), withGrid.stride());
    // With the grid the red corner stays 10 px, so (25,15) and (15,25) are blue. Without it the
    // red would stretch across to 40 and down to 30.
    EXPECT_TRUE(near(withGrid.at(12, 12), kRed)) << withGrid.at(12, 12);
    EXPECT_TRUE(near(withGrid.at(18, 18), kRed)) << withGrid.at(18, 18);
    EXPECT_TRUE(near(withGrid.at(25, 15), kBlue)) << withGrid.at(25, 15);
    EXPECT_TRUE(near(withGrid.at(15, 25), kBlue)) << withGrid.at(15, 25);
    // The blue square ends at 130 across and 90 down, so the outer edges land where the scaling
    // puts them.
    EXPECT_TRUE(near(withGrid.at(125, 85), kBlue)) << withGrid.at(125, 85);
    EXPECT_TRUE(near(withGrid.at(135, 85), kWhite)) << withGrid.at(135, 85);
    EXPECT_TRUE(near(withGrid.at(125, 95), kWhite)) << withGrid.at(125, 95);

    // The step runs the second frame's script, which drops the grid, and the update redraws over
    // the picture that still shows the grid.
    player.step();
    player.renderUpdate(withGrid.data(), withGrid.width(), withGrid.height(), withGrid.stride());
    const Image without = render(player, 160, 100);
    EXPECT_EQ(differingPixels(withGrid, without), 0);
    // Without the grid the red corner scales with the clip to 10–40 across and 10–30 down.
    EXPECT_TRUE(near(without.at(25, 15), kRed)) << without.at(25, 15);
    EXPECT_TRUE(near(without.at(35, 25), kRed)) << without.at(35, 25);
    EXPECT_TRUE(near(without.at(45, 35), kBlue)) << without.at(45, 35);
    // The grid traces in the sprite's own units, 10 to 30 on both axes, not in stage pixels.
    EXPECT_EQ(lines, (std::vector<std::string>{"(x=10, y=10, w=20, h=20)", "undefined"}));
}

// The square of gridMovie() with its grid, in a clip "outer" at (10, 10); `inner` places the
// square in it, `outer` places it on the stage.
swf::Bytes nestedGridMovie(const swf::Matrix& inner, const swf::Matrix& outer)
{
    swf::Movie movie(160, 60);
    movie.background(kWhite);
    defineGridSquare(movie);
    swf::Timeline holder;
    holder.placeObject(1, 2, inner).showFrame();
    movie.defineSprite(4, holder);
    movie.placeObject(1, 4, outer).showFrame();
    return movie.finish();
}

TEST(ScalingGridTest, CornersKeepTheirSizeWhenTheParentScalesTheClip)
{
    struct Case {
        const char* name;
        swf::Matrix inner;
        swf::Matrix outer;
    };
    // Every case gives the square a total scale of 3 across and 1 down: 3 × 1, 1 × 3 and 1.5 × 2.
    // They should therefore all draw identically.
    const Case cases[] = {
        {"scaled itself", swf::Matrix::scale(3, 1), swf::Matrix::translate(px(10), px(10))},
        {"scaled by its parent", {}, swf::Matrix::scale(3, 1, px(10), px(10))},
        {"scaled by both", swf::Matrix::scale(1.5, 1), swf::Matrix::scale(2, 1, px(10), px(10))},
    };
    const Image expected = renderMovie(nestedGridMovie(cases[0].inner, cases[0].outer), 160, 60);
    // The 10 px red corner ends before x 22, and the blue square reaches 130 across and 50 down,
    // the 40 px square moved to 10.
    EXPECT_TRUE(near(expected.at(18, 15), kRed)) << expected.at(18, 15);
    EXPECT_TRUE(near(expected.at(22, 15), kBlue)) << expected.at(22, 15);
    EXPECT_TRUE(near(expected.at(125, 45), kBlue)) << expected.at(125, 45);
    EXPECT_TRUE(near(expected.at(135, 45), kWhite)) << expected.at(135, 45);
    for (const Case& c : cases)
        EXPECT_EQ(differingPixels(renderMovie(nestedGridMovie(c.inner, c.outer), 160, 60), expected), 0) << c.name;
}

}
}
