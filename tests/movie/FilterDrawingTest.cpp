#include <gtest/gtest.h>

#include <cmath>

#include "support/MovieTestSupport.h"

namespace movie::test {
namespace {

// A red square with a shadow, moving right 10 px a frame over white.
swf::Bytes shadowedSquare()
{
    swf::Movie movie(100, 60);
    movie.background(kWhite);
    movie.defineShape(1, swf::ShapeBuilder::filledRectangle(0, 0, px(20), px(20), kRed));
    swf::Place place;
    place.depth = 1;
    place.character = 1;
    place.matrix = swf::Matrix::translate(px(10), px(20));
    place.filters = swf::rightShadowList(10);
    movie.place(place, 3).showFrame();
    for (int x = 20; x <= 40; x += 10) {
        swf::Place step;
        step.depth = 1;
        step.move = true;
        step.matrix = swf::Matrix::translate(px(x), px(20));
        movie.place(step, 2).showFrame();
    }
    return movie.finish();
}

TEST(FilterDrawingTest, APlacedShadowDrawsBesideTheObjectAndMovesWithIt)
{
    Player player;
    ASSERT_EQ(player.load(shadowedSquare()), LoadResult::Ok);
    Image kept(100, 60);
    player.render(kept.data(), kept.width(), kept.height(), kept.stride());
    EXPECT_TRUE(near(kept.at(15, 25), kRed));
    EXPECT_TRUE(near(kept.at(35, 25), kBlack)) << kept.at(35, 25);
    EXPECT_TRUE(near(kept.at(45, 25), kWhite));
    // Drawing only what changed leaves no shadow behind.
    for (int frame = 1; frame < 4; ++frame) {
        player.step();
        player.renderUpdate(kept.data(), kept.width(), kept.height(), kept.stride());
    }
    EXPECT_TRUE(near(kept.at(45, 25), kRed));
    EXPECT_TRUE(near(kept.at(65, 25), kBlack));
    EXPECT_TRUE(near(kept.at(35, 25), kWhite)) << kept.at(35, 25);
    EXPECT_TRUE(near(kept.at(75, 25), kWhite));
}

}
}
