/*
 * Tests how the player drives SWF buttons from pointer input: which state record is drawn, when
 * the hand cursor shows, which transition actions run and which timeline they act on. Each test
 * builds a movie in memory with the swf writers and loads it into a Player. It then feeds moves,
 * presses, releases and window leaves, and checks the current frame, the cursor and rendered
 * pixels. Shared helpers define three coloured state squares with a narrower hit square. One
 * helper movie sends its stopped main timeline to a different frame for each transition, so the
 * frame number records which event fired last.
 */
#include <gtest/gtest.h>

#include "movie/script/MovieHost.h"
#include "support/MovieTestSupport.h"
#include "support/SwfButtonWriter.h"
#include "support/SwfScriptWriter.h"

namespace movie::test {
namespace {

using swf::ShapeBuilder;

// Colour of the small button in the moved-sprite movie, kept apart from the red, green and blue
// state colours.
constexpr swf::Color kYellow{255, 255, 0};
// Action code written by hand for the level load further down, sent with a one-byte argument of
// zero.
constexpr std::uint8_t kActionGetUrl2 = 0x9A;

// Shapes 1 to 3: red, green and blue 40 × 40 px squares at (20, 20).
// Shape 4, the hit area: only the left half of them.
void defineStateShapes(swf::Movie& movie)
{
    movie.background(kWhite);
    movie.defineShape(1, ShapeBuilder::filledRectangle(px(20), px(20), px(60), px(60), kRed));
    movie.defineShape(2, ShapeBuilder::filledRectangle(px(20), px(20), px(60), px(60), kGreen));
    movie.defineShape(3, ShapeBuilder::filledRectangle(px(20), px(20), px(60), px(60), kBlue));
    // The hit shape spans x 20 to 40 only, so a point such as (50, 40) lies on every drawn state
    // but outside the hit area.
    movie.defineShape(4, ShapeBuilder::filledRectangle(px(20), px(20), px(40), px(60), kBlack));
}

// Each record pairs a state with one of the shapes above: up is red, over is green and down is
// blue, and pointer tests use shape 4 alone. Callers attach event actions before encoding.
swf::ButtonBuilder squareButton()
{
    swf::ButtonBuilder button;
    button.add({swf::kUp, 1, 1}).add({swf::kOver, 2, 1}).add({swf::kDown, 3, 1}).add({swf::kHitTest, 4, 1});
    return button;
}

// Renders a fresh image on every call, so each read shows the state after the latest event; width
// and height are the window size, and x, y are window pixels.
Pixel pixelAt(Player& player, int x, int y, int width = 100, int height = 100)
{
    return render(player, width, height).at(x, y);
}

// Each transition of the button sends the stopped main timeline to its own frame.
constexpr int kRollOverFrame = 1, kRollOutFrame = 2, kPressFrame = 3, kReleaseFrame = 4, kDragOutFrame = 5,
              kDragOverFrame = 6, kReleaseOutsideFrame = 7;

// Frame 0 holds the button and a stop, and seven empty frames follow so that every transition
// target from 1 to 7 exists. gotoFrame takes the same zero-based numbers that currentFrame
// reports, and because the timeline is stopped, currentFrame keeps the target of the last action
// that ran.
swf::Bytes transitionMovie()
{
    swf::Movie movie(100, 100);
    defineStateShapes(movie);
    swf::ButtonBuilder button = squareButton();
    const std::pair<std::uint16_t, int> events[] = {
        {swf::kRollOver, kRollOverFrame},   {swf::kRollOut, kRollOutFrame},
        {swf::kPress, kPressFrame},         {swf::kRelease, kReleaseFrame},
        {swf::kDragOut, kDragOutFrame},     {swf::kDragOver, kDragOverFrame},
        {swf::kReleaseOutside, kReleaseOutsideFrame},
    };
    // Every event gets its own gotoFrame action, so the frame number names the event that fired.
    for (const auto& [event, frame] : events)
        button.on(event, swf::Actions().gotoFrame(static_cast<std::uint16_t>(frame)));
    // DefineButton2 carries an action list per event condition, filled by the on() calls above.
    movie.tag(swf::kDefineButton2, button.encode2(10));
    // The button is placed at depth 1 on frame 0 and never removed, so it stays on stage whichever
    // frame the actions pick.
    movie.placeObject(1, 10).actions(swf::Actions().stop()).showFrame();
    // Frames 1 to 7, the targets of the seven transitions.
    for (int i = 1; i < 8; ++i)
        movie.showFrame();
    return movie.finish();
}

// Positions are chosen against the shapes: (30, 40) is inside the hit area, (50, 40) is on the
// drawn squares but right of the hit area, and (80, 80) is outside both.
enum class Op { Inside, OverUpShapeOnly, Far, Down, Up, Leave };

// One pointer event and what must hold right after it, all read at (30, 40).
struct Step {
    Op op;
    // Zero while no transition has fired since load.
    int frame;
    swf::Color shown;
    bool hand;
};

// Sends one event; the changed-picture results are ignored here and tested separately below.
void apply(Player& player, Op op)
{
    switch (op) {
    case Op::Inside: player.mouseMove(30, 40); break;
    case Op::OverUpShapeOnly: player.mouseMove(50, 40); break;
    case Op::Far: player.mouseMove(80, 80); break;
    case Op::Down: player.mouseDown(); break;
    case Op::Up: player.mouseUp(); break;
    case Op::Leave: player.mouseLeave(); break;
    }
}

TEST(ButtonTest, MouseSequencesDriveStatesAndActions)
{
    struct Sequence {
        const char* name;
        std::vector<Step> steps;
    };
    // Each sequence is a worked trace. In the drag one, the press gives frame 3 and blue; moving
    // to (80, 80) fires drag-out, showing the over colour green without the hand; coming back
    // fires drag-over and blue again; releasing outside fires release-outside and returns to red.
    // A press begun outside does not capture the button: entering afterwards stays at frame 0 and
    // red, and only the release lets the button roll over.
    const Sequence sequences[] = {
        {"hover, then onto the visible part outside the hit area",
         {{Op::Inside, kRollOverFrame, kGreen, true}, {Op::OverUpShapeOnly, kRollOutFrame, kRed, false}}},
        {"the visible part alone is not over", {{Op::OverUpShapeOnly, 0, kRed, false}}},
        {"click",
         {{Op::Inside, kRollOverFrame, kGreen, true},
          {Op::Down, kPressFrame, kBlue, true},
          {Op::Up, kReleaseFrame, kGreen, true}}},
        {"drag out, back in, out again and release outside",
         {{Op::Inside, kRollOverFrame, kGreen, true},
          {Op::Down, kPressFrame, kBlue, true},
          {Op::Far, kDragOutFrame, kGreen, false},
          {Op::Inside, kDragOverFrame, kBlue, true},
          {Op::Far, kDragOutFrame, kGreen, false},
          {Op::Up, kReleaseOutsideFrame, kRed, false}}},
        {"a press that began outside does not take the button",
         {{Op::Far, 0, kRed, false},
          {Op::Down, 0, kRed, false},
          {Op::Inside, 0, kRed, false},
          {Op::Up, kRollOverFrame, kGreen, true}}},
        {"leaving the window", {{Op::Inside, kRollOverFrame, kGreen, true}, {Op::Leave, kRollOutFrame, kRed, false}}},
        {"leaving while pressed",
         {{Op::Inside, kRollOverFrame, kGreen, true},
          {Op::Down, kPressFrame, kBlue, true},
          {Op::Leave, kDragOutFrame, kGreen, false},
          {Op::Up, kReleaseOutsideFrame, kRed, false}}},
    };
    // One encoded movie is shared, but each sequence loads it into its own Player, so no button
    // state carries over.
    const swf::Bytes file = transitionMovie();
    for (const auto& sequence : sequences) {
        // Failures name the sequence and, below, the step index.
        SCOPED_TRACE(sequence.name);
        Player player;
        ASSERT_EQ(player.load(file), LoadResult::Ok);
        // Before any event the up state shows red.
        EXPECT_TRUE(near(pixelAt(player, 30, 40), kRed));
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = sequence.steps[i];
            apply(player, step.op);
            EXPECT_EQ(player.currentFrame(), step.frame);
            EXPECT_TRUE(near(pixelAt(player, 30, 40), step.shown)) << pixelAt(player, 30, 40);
            EXPECT_EQ(player.cursorIsHand(), step.hand);
        }
    }
}

// mouseMove and mouseDown return whether the event changed what is drawn. A far move changes
// nothing; entering the hit area switches to the over state; a one-pixel move inside it changes
// nothing; the press switches to the down state, which needsRedraw then reports as pending.
TEST(ButtonTest, MouseEventsReportWhenTheyChangeThePicture)
{
    Player player;
    ASSERT_EQ(player.load(transitionMovie()), LoadResult::Ok);
    render(player, 100, 100);
    EXPECT_FALSE(player.mouseMove(80, 80));
    EXPECT_TRUE(player.mouseMove(30, 40));
    EXPECT_FALSE(player.mouseMove(31, 41));
    EXPECT_TRUE(player.mouseDown());
    EXPECT_TRUE(player.needsRedraw());
}

// The replay button of a cartoon: DefineButton with gotoAndPlay(1) on release.
TEST(ButtonTest, ReplayButtonRestartsTheMainTimeline)
{
    swf::Movie movie(100, 100);
    defineStateShapes(movie);
    // In the DefineButton encoding the actions run on release, which the press check below relies
    // on.
    movie.tag(swf::kDefineButton, squareButton().on(0, swf::Actions().gotoFrame(0).play()).encode1(10));
    // Three frames: the button appears on frame 0 and frame 2 stops, so two steps bring the
    // timeline to rest at frame 2.
    movie.placeObject(1, 10).showFrame().showFrame().actions(swf::Actions().stop()).showFrame();
    Player player;
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    player.step();
    player.step();
    ASSERT_EQ(player.currentFrame(), 2);
    ASSERT_FALSE(player.isPlaying());

    player.mouseMove(30, 40);
    player.mouseDown();
    EXPECT_EQ(player.currentFrame(), 2) << "a DefineButton acts on release only";
    player.mouseUp();
    // gotoFrame(0) followed by play restarts from the first frame with the timeline running, so
    // the next step reaches frame 1.
    EXPECT_EQ(player.currentFrame(), 0);
    EXPECT_TRUE(player.isPlaying());
    player.step();
    EXPECT_EQ(player.currentFrame(), 1);
}

TEST(ButtonTest, ButtonRemovedByItsOwnActionIsForgotten)
{
    swf::Movie movie(100, 100);
    defineStateShapes(movie);
    movie.tag(swf::kDefineButton2, squareButton().on(swf::kRelease, swf::Actions().nextFrame()).encode2(10));
    // Frame 0 holds the button and stops; frame 1 removes depth 1, so the release's nextFrame
    // takes away the very button whose action ran.
    movie.placeObject(1, 10).actions(swf::Actions().stop()).showFrame();
    movie.remove(1).showFrame();
    Player player;
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    player.mouseMove(30, 40);
    player.mouseDown();
    player.mouseUp();
    // After the release the button is gone: no hand cursor, and the white background shows at (30,
    // 40).
    EXPECT_EQ(player.currentFrame(), 1);
    EXPECT_FALSE(player.cursorIsHand());
    EXPECT_TRUE(near(pixelAt(player, 30, 40), kWhite));
    // A move and a stray release after the removal must reach no button.
    player.mouseMove(31, 40);
    player.mouseUp();

    // Back to the frame with the button, under the pointer that stayed put.
    player.gotoFrame(0);
    // gotoFrame(0) places the button again under (31, 40), inside the hit area, so it counts as
    // hovered at once: hand cursor and the green over state.
    EXPECT_TRUE(player.cursorIsHand());
    EXPECT_TRUE(near(pixelAt(player, 30, 40), kGreen));
}

TEST(ButtonTest, ButtonAppearingUnderAStillPointerIsHovered)
{
    swf::Movie movie(100, 100);
    defineStateShapes(movie);
    movie.tag(swf::kDefineButton2, squareButton().on(swf::kRollOver, swf::Actions().stop()).encode2(10));
    // Frame 0 is empty, the button appears on frame 1, and its roll-over action stops the
    // timeline.
    movie.showFrame().placeObject(1, 10).showFrame().showFrame();
    Player player;
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    // On the empty frame the move changes nothing drawn, so it returns false.
    EXPECT_FALSE(player.mouseMove(30, 40));
    // The step places the button under the still pointer, which must count as a roll-over: hand,
    // green, and playback stopped by the action.
    player.step();
    EXPECT_TRUE(player.cursorIsHand());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(near(pixelAt(player, 30, 40), kGreen));
}

// Sprite 20 (depth 2) holds button 11 (yellow) and stops; its frame 1 adds a blue mark.
// Button 10 sits below it on the main timeline, overlapping.
swf::Bytes buttonInMovedSprite()
{
    swf::Movie movie(100, 100);
    defineStateShapes(movie);
    // Shapes 5 and 6 are 10 px squares at the origin of their own space.
    movie.defineShape(5, ShapeBuilder::filledRectangle(0, 0, px(10), px(10), kYellow));
    movie.defineShape(6, ShapeBuilder::filledRectangle(0, 0, px(10), px(10), kBlue));
    // A release on the large button sends the main timeline to frame 1.
    movie.tag(swf::kDefineButton2, squareButton().on(swf::kRelease, swf::Actions().gotoFrame(1)).encode2(10));
    swf::ButtonBuilder small;
    // One record serves every state, so the yellow square is both drawn and hit.
    small.add({swf::kUp | swf::kOver | swf::kDown | swf::kHitTest, 5, 1});
    // nextFrame in this button acts on the timeline that holds it, sprite 20.
    movie.tag(swf::kDefineButton2, small.on(swf::kRelease, swf::Actions().nextFrame()).encode2(11));
    swf::Timeline sprite;
    sprite.placeObject(1, 11).actions(swf::Actions().stop()).showFrame();
    // Frame 1 of the sprite adds the blue square at sprite x 20 to 30, which the scale and move
    // below put at stage x 70 to 90, y 30 to 50.
    sprite.placeObject(2, 6, swf::Matrix::translate(px(20), 0)).showFrame();
    movie.defineSprite(20, sprite);
    movie.placeObject(1, 10);
    // Scaled twice and moved so the small button covers (30..50, 30..50) of the stage.
    movie.placeObject(2, 20, swf::Matrix::scale(2, 2, px(30), px(30)));
    // The main timeline stops on frame 0; its second frame is the target of button 10's release.
    movie.actions(swf::Actions().stop()).showFrame().showFrame();
    return movie.finish();
}

TEST(ButtonTest, TopmostButtonInAMovedSpriteWinsAndActsOnItsSprite)
{
    Player player;
    ASSERT_EQ(player.load(buttonInMovedSprite()), LoadResult::Ok);
    // A window twice as wide: the stage is centred, 50 px from the left.
    constexpr int kOffset = 50;
    render(player, 200, 100);
    // Pointer positions are window pixels. Stage (35, 45) lies under both the small button (30 to
    // 50) and button 10's hit area (x 20 to 40, y 20 to 60); the sprite at depth 2 is on top, so
    // only the small button is hovered.
    player.mouseMove(kOffset + 35, 45);
    EXPECT_TRUE(player.cursorIsHand());
    EXPECT_TRUE(near(pixelAt(player, kOffset + 25, 40, 200, 100), kRed)) << "the lower button is not hovered";
    player.mouseDown();
    player.mouseUp();
    // nextFrame moved sprite 20 to its frame 1 and left the main timeline alone, as the blue mark
    // at stage (75, 35) shows.
    EXPECT_EQ(player.currentFrame(), 0) << "the sprite's button acts on the sprite";
    EXPECT_TRUE(near(pixelAt(player, kOffset + 75, 35, 200, 100), kBlue));

    // Outside the small button but inside the lower one's hit area: that one takes the click.
    player.mouseMove(kOffset + 25, 40);
    // Stage (25, 40) is left of the small button but inside button 10's hit area, so that button
    // shows its over state and its release sends the main timeline to frame 1.
    EXPECT_TRUE(near(pixelAt(player, kOffset + 25, 40, 200, 100), kGreen));
    player.mouseDown();
    player.mouseUp();
    EXPECT_EQ(player.currentFrame(), 1);
}

// A movie for level 1 that moves itself 40 px right and 20 px down: its button's hit area,
// (20, 20) to (40, 60) of its own, lies over (60, 40) to (80, 80) of the stage. A release
// takes the level to its second frame.
swf::Bytes movedLevel()
{
    swf::Movie movie(100, 100);
    defineStateShapes(movie);
    movie.tag(swf::kDefineButton2, squareButton().on(swf::kRelease, swf::Actions().nextFrame()).encode2(10));
    movie.placeObject(1, 10);
    swf::Bytecode move;
    // Sets _root._x to 40 by pushing the object, the member name and the value, then SetMember.
    // Loaded into level 1, _root names that level, so the whole level moves.
    move.get("_root").push("_x").push(40).op(swf::kActionSetMember);
    move.get("_root").push("_y").push(20).op(swf::kActionSetMember);
    // The move and the stop run on frame 0; the second frame is the target of the release.
    swf::script(movie, move.op(swf::kActionStop)).showFrame();
    movie.showFrame();
    return movie.finish();
}

TEST(ButtonTest, AButtonInAMovedLevelIsHitWhereItIsDrawn)
{
    // A fresh temporary folder holds both movies, so the main movie can load level.swf by a
    // relative name.
    const auto folder = std::filesystem::temp_directory_path() / "button-moved-level-test";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    writeFile(folder / "level.swf", movedLevel());
    swf::Movie main(100, 100);
    main.background(kWhite);
    // loadMovieNum("level.swf", 1)
    swf::Bytecode load;
    // Pushes the URL, then the target _level1, then the load action with a zero flag byte.
    load.push("level.swf").push("_level1").op(kActionGetUrl2, {0}).op(swf::kActionStop);
    swf::script(main, load).showFrame();
    writeFile(folder / "main.swf", main.finish());
    Player player;
    // Loaded from the file so that level.swf is looked up next to main.swf.
    ASSERT_EQ(player.loadFile(folder / "main.swf"), LoadResult::Ok);
    std::filesystem::remove_all(folder);
    player.step();
    ASSERT_TRUE(player.scripts()->levels().contains(1));
    const auto level = player.scripts()->levels().at(1);
    // The level's red up square, (20, 20) to (60, 60) of its own, is drawn at (60, 40) to (100,
    // 80), so (70, 60) is red.
    EXPECT_TRUE(near(pixelAt(player, 70, 60), kRed));

    player.mouseMove(30, 40);
    EXPECT_FALSE(player.cursorIsHand()) << "where the level would be unmoved";
    player.mouseMove(70, 60);
    EXPECT_TRUE(player.cursorIsHand());
    script::Machine& machine = player.scripts()->machine();
    script::ClipObject* levelObject = player.scripts()->objectOf(*level);
    // _xmouse and _ymouse are in the level's own coordinates: the stage point (70, 60) minus the
    // move (40, 20) gives (30, 40).
    EXPECT_EQ(machine.toStdString(machine.get(levelObject, "_xmouse")), "30");
    EXPECT_EQ(machine.toStdString(machine.get(levelObject, "_ymouse")), "40");
    player.mouseDown();
    player.mouseUp();
    // The release ran nextFrame on the level, not on the main movie.
    EXPECT_EQ(level->currentFrame(), 1);
}

TEST(ButtonTest, HitAreaIsTheExactFillWithItsHoles)
{
    swf::Movie movie(100, 100);
    movie.background(kWhite);
    ShapeBuilder ring;
    const int fill = ring.addFill(swf::Fill::solid(kRed));
    // Both paths use fill 1, and the square inside the circle forms a hole in the fill.
    ring.fill1(fill).circle(px(50), px(50), px(40)).rectangle(px(40), px(40), px(60), px(60));
    movie.defineShape(1, ring);
    swf::ButtonBuilder button;
    // One record is both the up state and the hit area, so drawn fill and hit area are the same
    // outline.
    button.add({swf::kUp | swf::kHitTest, 1, 1});
    movie.tag(swf::kDefineButton2, button.encode2(10));
    movie.placeObject(1, 10).showFrame();
    Player player;
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    // The image is taken before any pointer move, so every probe reads the up state.
    const Image image = render(player, 100, 100);
    struct Probe {
        int x, y;
        bool over;
    };
    // Inside the ring; the bounding box corner outside the circle; the hole.
    for (const Probe& probe : {Probe{50, 15, true}, Probe{14, 14, false}, Probe{50, 50, false}}) {
        // (50, 15) is 35 px from the centre, inside radius 40 and outside the hole; (14, 14) is in
        // the circle's bounding box but about 50.9 px from the centre; (50, 50) is in the hole.
        SCOPED_TRACE(testing::Message() << probe.x << "," << probe.y);
        player.mouseMove(probe.x, probe.y);
        EXPECT_EQ(player.cursorIsHand(), probe.over);
        EXPECT_EQ(near(image.at(probe.x, probe.y), kRed), probe.over) << "drawn and hit areas agree";
    }
}

TEST(ButtonTest, SpriteInAStatePlaysItsOwnTimeline)
{
    swf::Movie movie(100, 100);
    defineStateShapes(movie);
    swf::Timeline blink;
    // Sprite frame 0 shows red shape 1; frame 1 swaps in green shape 2 at the same depth.
    blink.placeObject(1, 1).showFrame().remove(1).placeObject(1, 2).showFrame();
    movie.defineSprite(20, blink);
    swf::ButtonBuilder button;
    // The sprite is the up state, while the hit area stays shape 4.
    button.add({swf::kUp, 20, 1}).add({swf::kHitTest, 4, 1});
    movie.tag(swf::kDefineButton2, button.encode2(10));
    movie.placeObject(1, 10).showFrame();
    Player player;
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    EXPECT_TRUE(near(pixelAt(player, 30, 40), kRed));
    // The main movie has one frame, so the step advances only the sprite inside the up state,
    // turning (30, 40) green.
    player.step();
    EXPECT_TRUE(near(pixelAt(player, 30, 40), kGreen));
}

TEST(ButtonTest, RecordExtrasAreReadAndColourTransformsApplied)
{
    swf::Movie movie(100, 100);
    defineStateShapes(movie);
    swf::ButtonRecord withExtras{swf::kUp | swf::kHitTest, 1, 1};
    // The filter list and blend mode are extra fields in this record; the tinted record after it
    // is only read correctly if they are.
    withExtras.filters = swf::sampleFilterList();
    withExtras.blendMode = 1;
    // At depth 2 and moved 20 px up and left, this square covers (0, 0) to (40, 40), above the
    // first record.
    swf::ButtonRecord tinted{swf::kUp, 1, 2, swf::Matrix::translate(px(-20), px(-20))};
    // Red to blue.
    tinted.colorTransform = swf::ColorTransform{0, 0, 0, 256, -255, 0, 255, 0};
    swf::ButtonBuilder second;
    second.add(withExtras).add(tinted);
    movie.tag(swf::kDefineButton2, second.encode2(10));
    swf::ButtonBuilder first;
    // Button 11 is a DefineButton with its square moved to (60, 60) to (100, 100); its colour
    // transform comes in a separate DefineButtonCxform tag.
    first.add({swf::kUp | swf::kHitTest, 1, 1, swf::Matrix::translate(px(40), px(40))});
    movie.tag(swf::kDefineButton, first.encode1(11));
    movie.tag(swf::kDefineButtonCxform, swf::buttonColorTransform(11, swf::ColorTransform{0, 0, 0, 256, 0, 255, 0, 0}));
    movie.placeObject(1, 10).placeObject(2, 11).showFrame();
    Player player;
    ASSERT_EQ(player.load(movie.finish()), LoadResult::Ok);
    const Image image = render(player, 100, 100);
    // (10, 10) is covered only by the tinted record, hence blue; (50, 50) only by the first
    // record, still red; (90, 90) only by button 11, green.
    EXPECT_TRUE(near(image.at(10, 10), kBlue)) << image.at(10, 10);
    EXPECT_TRUE(near(image.at(50, 50), kRed)) << image.at(50, 50);
    EXPECT_TRUE(near(image.at(90, 90), kGreen)) << image.at(90, 90);
}

}
}
