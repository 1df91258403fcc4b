/*
 * Builds two small movies with the SWF writer, a drag-and-drop puzzle and a hero moved by keys,
 * and plays each one in the player window through GameInPlayer. Each step posts mouse or key
 * messages to the movie control, and the next step, kStepMs later, checks the result. The checks
 * look at sampled pixel colours, mouse capture, keyboard focus and the current frame. The bytecode
 * helpers assemble ActionScript by hand: values are pushed and then consumed by member, variable
 * and method actions.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "GameInPlayer.h"
#include "SwfScriptWriter.h"
#include "SwfTextWriter.h"
#include "support/ImageFiles.h"

// Small games as the catalogue has them, played in the player window with the mouse and keys
// a child would use.
namespace {
const swf::Color kRed{220, 40, 40};
const swf::Color kGreen{40, 180, 60};
const swf::Color kBlue{40, 60, 220};

// A square sprite of `side` pixels centred on its origin.
void DefineSquareSprite(swf::Movie& movie, std::uint16_t shapeId, std::uint16_t spriteId, int side,
                        const swf::Color& color)
{
    // Sizes are in twips, so a side of 100 gives half = 1000. The rectangle spans −1000..1000,
    // which puts the sprite's origin at its centre; placed at (300,150), it covers stage pixels
    // 250..350 across and 100..200 down.
    const int half = side * kTwips / 2;
    movie.defineShape(shapeId, swf::ShapeBuilder::filledRectangle(-half, -half, half, half, color));
    swf::Timeline sprite;
    sprite.placeObject(1, shapeId).showFrame();
    movie.defineSprite(spriteId, sprite);
}

void PlaceNamed(swf::Movie& movie, std::uint16_t depth, std::uint16_t character, const std::string& name, int x, int y)
{
    // Stage pixels become twips for the translation, so (80,150) becomes (1600,3000). The name is
    // what scripts use to reach the instance.
    movie.place(swf::Place{depth, character, swf::Matrix::translate(x * kTwips, y * kTwips), {}, {}, name}, 2);
}

// this.<method>() with no arguments, its result dropped.
swf::Bytecode CallOnThis(const std::string& method)
{
    swf::Bytecode code;
    // The call takes zero arguments, and the following pop discards its return value so the stack
    // stays balanced.
    code.callMethod("this", "", method, 0).op(swf::kActionPop);
    return code;
}

// this.<property> = target.<property>
swf::Bytecode CopyFromTarget(const std::string& property)
{
    swf::Bytecode code;
    // The stack ends up as this, the property name, and then target's value. SetMember pops all
    // three and assigns the value.
    code.get("this").push(property).get("target").push(property).op(swf::kActionGetMember).op(swf::kActionSetMember);
    return code;
}

// A red piece to drag onto a green target; a drop on the target snaps it there, scores a point
// shown in a text field and goes to frame 2; a drop elsewhere sends the piece home.
std::string DragAndDropGame()
{
    swf::Movie movie(kStageWidth, kStageHeight, 20);
    movie.background(swf::Color{250, 245, 220});
    DefineSquareSprite(movie, 1, 2, 100, kGreen);
    DefineSquareSprite(movie, 3, 4, 60, kRed);
    swf::FontOptions deviceFont;
    deviceFont.name = "_sans";
    // This is a device font with no glyphs. Because the field has useOutlines set to false, its
    // text is drawn with a system font.
    movie.tag(swf::kDefineFont2, swf::defineFont2(6, {}, deviceFont));
    swf::EditText field;
    field.font = 6;
    // The bounds are in SWF order (xmin, xmax, ymin, ymax): 200×40 pixels. Placed at (20,10), they
    // match the area that the test captures, 20..220 across and 10..50 down.
    field.bounds = {0, 200 * kTwips, 0, 40 * kTwips};
    field.height = 24 * kTwips;
    field.color = swf::Color{0, 0, 0};
    field.useOutlines = false;
    // Binding the field to scoreText means any assignment to that variable redraws the text.
    field.variable = "scoreText";
    movie.tag(swf::kDefineEditText, swf::defineEditText(5, field));
    // The target sits at depth 1, below the piece at depth 2, so a piece dropped onto the target
    // is drawn over it.
    PlaceNamed(movie, 1, 2, "target", 300, 150);
    PlaceNamed(movie, 2, 4, "piece", 80, 150);
    PlaceNamed(movie, 3, 5, "score", 20, 10);

    swf::Bytecode onRelease = CallOnThis("stopDrag");
    // _droptarget holds a path string. GetVariable turns that path into the clip so it can be
    // compared with target; if they differ, the code jumps to "home".
    onRelease.get("this").push("_droptarget").op(swf::kActionGetMember).op(swf::kActionGetVariable);
    onRelease.get("target").op(swf::kActionEquals2).op(swf::kActionNot).jumpIf("home");
    // points = points + 1.
    onRelease.push("points").get("points").push(1).op(swf::kActionAdd2).op(swf::kActionSetVariable);
    // The piece snaps to the target's centre by copying its _x and then its _y.
    onRelease.append(CopyFromTarget("_x")).append(CopyFromTarget("_y"));
    // Add2 with a string operand concatenates, so after the first hit the field shows "Score: 1".
    onRelease.push("scoreText").push("Score: ").get("points").op(swf::kActionAdd2).op(swf::kActionSetVariable);
    // This calls _root.gotoAndStop(2): the argument, the argument count, the object, then the
    // method name. Frame 2 is CurrentFrame() 1, as the test expects.
    onRelease.push(2).push(1).get("_root").push("gotoAndStop").op(swf::kActionCallMethod).op(swf::kActionPop);
    onRelease.jump("end").label("home");
    // "home" is the same stage point where the piece was first placed.
    onRelease.get("this").push("_x").push(80).op(swf::kActionSetMember);
    onRelease.get("this").push("_y").push(150).op(swf::kActionSetMember);
    onRelease.label("end");

    swf::Bytecode start;
    start.set("points", swf::Bytecode().push(0));
    start.set("scoreText", swf::Bytecode().push("Score: 0"));
    // Handlers are attached from the first frame's script. The final stop keeps the movie on frame
    // 1 until a hit.
    start.get("piece").push("onPress").defineFunction("", {}, CallOnThis("startDrag")).op(swf::kActionSetMember);
    start.get("piece").push("onRelease").defineFunction("", {}, onRelease).op(swf::kActionSetMember);
    start.op(swf::kActionStop);
    swf::script(movie, start);
    // The second frame has its own stop, so gotoAndStop(2) has a frame to land on and the movie
    // holds there.
    movie.showFrame().actions(swf::Actions().stop()).showFrame();
    const swf::Bytes bytes = movie.finish();
    return std::string(bytes.begin(), bytes.end());
}

// if (Key.getCode() == code) { then }
swf::Bytecode OnKeyCode(int code, const swf::Bytecode& then, const std::string& skip)
{
    swf::Bytecode test;
    // If Key.getCode() differs from code, execution jumps past the body. Each call gets its own
    // skip label because the three tests are appended into one block.
    test.callMethod("Key", "", "getCode", 0).push(code).op(swf::kActionEquals2).op(swf::kActionNot).jumpIf(skip);
    return test.append(then).label(skip);
}

// hero._x += step
swf::Bytecode MoveHero(int step)
{
    swf::Bytecode code;
    // Pushes hero and "_x", then computes hero._x + step; SetMember assigns the sum back.
    code.get("hero").push("_x").get("hero").push("_x").op(swf::kActionGetMember).push(step).op(swf::kActionAdd2);
    return code.op(swf::kActionSetMember);
}

// A blue hero that the arrow keys move by 20 pixels; Enter goes to the next frame.
std::string KeyboardGame()
{
    swf::Movie movie(kStageWidth, kStageHeight, 20);
    movie.background(swf::Color{250, 245, 220});
    DefineSquareSprite(movie, 1, 2, 40, kBlue);
    PlaceNamed(movie, 1, 2, "hero", 100, 150);

    // The codes are the key codes for right arrow (39), left arrow (37) and Enter (13).
    swf::Bytecode onKeyDown = OnKeyCode(39, MoveHero(20), "notRight");
    onKeyDown.append(OnKeyCode(37, MoveHero(-20), "notLeft"));
    swf::Bytecode next;
    // This calls _root.nextFrame() with zero arguments.
    next.push(0).get("_root").push("nextFrame").op(swf::kActionCallMethod).op(swf::kActionPop);
    onKeyDown.append(OnKeyCode(13, next, "notEnter"));

    swf::Bytecode start;
    // keys = new Object() (zero constructor arguments). It becomes the listener that
    // Key.addListener(keys) registers below.
    start.push("keys").push(0).push("Object").op(swf::kActionNewObject).op(swf::kActionSetVariable);
    start.get("keys").push("onKeyDown").defineFunction("", {}, onKeyDown).op(swf::kActionSetMember);
    start.get("keys").push(1).get("Key").push("addListener").op(swf::kActionCallMethod).op(swf::kActionPop);
    start.op(swf::kActionStop);
    swf::script(movie, start);
    movie.showFrame();
    // Three more frames each stop. This gives the movie four frames in all, so Enter lands on a
    // frame that holds still.
    for (int i = 0; i < 3; ++i)
        movie.actions(swf::Actions().stop()).showFrame();
    const swf::Bytes bytes = movie.finish();
    return std::string(bytes.begin(), bytes.end());
}

// The pixels of a stage rectangle as the movie window shows them.
std::vector<uint32_t> Capture(HWND movie, int x0, int y0, int x1, int y1)
{
    const POINT from = StageToClient(movie, x0, y0);
    const POINT to = StageToClient(movie, x1, y1);
    // Both corners are mapped separately, so the rectangle follows the same scaling and centring
    // as single points.
    return CapturePixels(movie, RECT{from.x, from.y, to.x, to.y});
}

int DarkPixels(const std::vector<uint32_t>& pixels)
{
    int dark = 0;
    for (uint32_t pixel : pixels)
        dark += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 200;
    return dark;
}

}

TEST(MovieGames, DragThePieceOntoItsTargetAndScore)
{
    GameInPlayer game(DragAndDropGame());
    // The points are filled in by the first step, because the movie window and its scale only
    // exist once the player is up. They are shared with later steps by reference.
    POINT piece{}, target{}, miss{};
    std::vector<uint32_t> scoreBefore;
    // The capture area is the score field's placement (20,10) plus its 200×40 bounds.
    const auto scoreText = [](HWND movie) { return Capture(movie, 20, 10, 220, 50); };
    game.Play({
        [&](CTovaliDlg& player, HWND movie) {
            EXPECT_TRUE(player.GetFlashPlayer()->bLoaded);
            piece = StageToClient(movie, 80, 150);
            target = StageToClient(movie, 300, 150);
            miss = StageToClient(movie, 200, 260);
            EXPECT_TRUE(Near(PixelAt(movie, piece), kRed));
            EXPECT_TRUE(Near(PixelAt(movie, target), kGreen));
            // A drop beside the target sends the piece home and scores nothing.
            PostMessageW(movie, WM_LBUTTONDOWN, MK_LBUTTON, At(piece));
            PostMessageW(movie, WM_MOUSEMOVE, MK_LBUTTON, At(miss));
            PostMessageW(movie, WM_LBUTTONUP, 0, At(miss));
        },
        [&](CTovaliDlg&, HWND movie) {
            EXPECT_TRUE(Near(PixelAt(movie, piece), kRed));
            EXPECT_FALSE(Near(PixelAt(movie, miss), kRed));
            EXPECT_EQ(GetCapture(), nullptr);
            PostMessageW(movie, WM_LBUTTONDOWN, MK_LBUTTON, At(piece));
            // The press was at the piece's centre, so the piece stays centred on the pointer. At
            // (230,135) it spans 200..260 across and reaches past the target's left edge at 250.
            PostMessageW(movie, WM_MOUSEMOVE, MK_LBUTTON, At(StageToClient(movie, 150, 120)));
            PostMessageW(movie, WM_MOUSEMOVE, MK_LBUTTON, At(StageToClient(movie, 230, 135)));
        },
        [&](CTovaliDlg& player, HWND movie) {
            // Mid-drag: the piece follows the pointer, over the target's edge, the window captures it.
            EXPECT_EQ(GetCapture(), movie);
            EXPECT_TRUE(Near(PixelAt(movie, StageToClient(movie, 230, 135)), kRed));
            EXPECT_FALSE(Near(PixelAt(movie, piece), kRed));
            EXPECT_EQ(player.GetFlashPlayer()->Control().CurrentFrame(), 0);
            scoreBefore = scoreText(movie);
            // More than 20 dark pixels shows that "Score: 0" is actually drawn.
            EXPECT_GT(DarkPixels(scoreBefore), 20);
            Screenshot(player.GetHwnd(), L"drag-and-drop-mid-drag.png");
            // (290,140) is inside the target, so the drop counts as a hit.
            PostMessageW(movie, WM_MOUSEMOVE, MK_LBUTTON, At(StageToClient(movie, 290, 140)));
            PostMessageW(movie, WM_LBUTTONUP, 0, At(StageToClient(movie, 290, 140)));
        },
        [&](CTovaliDlg& player, HWND movie) {
            // Dropped on the target: snapped onto its centre, a point scored.
            EXPECT_EQ(GetCapture(), nullptr);
            EXPECT_EQ(player.GetFlashPlayer()->Control().CurrentFrame(), 1);
            // The snapped piece covers 270..330 across, so (345,150) still shows the target's
            // green.
            EXPECT_TRUE(Near(PixelAt(movie, target), kRed));
            EXPECT_TRUE(Near(PixelAt(movie, StageToClient(movie, 345, 150)), kGreen));
            EXPECT_FALSE(Near(PixelAt(movie, piece), kRed));
            // The score's text field shows another text, as dark as before.
            const std::vector<uint32_t> scoreAfter = scoreText(movie);
            EXPECT_NE(scoreAfter, scoreBefore);
            // Allowing half the earlier count means the checked result is that the text changed
            // while about as much ink remains.
            EXPECT_NEAR(DarkPixels(scoreAfter), DarkPixels(scoreBefore), DarkPixels(scoreBefore) / 2);
            Screenshot(player.GetHwnd(), L"drag-and-drop-after-drop.png");
        },
    });
}

TEST(MovieGames, ArrowsAndEnterReachTheMovieOnlyWhenItHasTheKeyboard)
{
    GameInPlayer game(KeyboardGame());
    POINT hero{}, right{};
    const auto press = [](HWND window, WPARAM key) {
        // Key down uses repeat count 1. Key up adds the previous-state and transition bits, as a
        // real key release does.
        PostMessageW(window, WM_KEYDOWN, key, 1);
        PostMessageW(window, WM_KEYUP, key, 0xC0000001);
    };
    game.Play({
        [&](CTovaliDlg&, HWND movie) {
            hero = StageToClient(movie, 100, 150);
            right = StageToClient(movie, 140, 150);
            EXPECT_TRUE(Near(PixelAt(movie, hero), kBlue));
            // A click on the movie gives it the keyboard.
            PostMessageW(movie, WM_LBUTTONDOWN, MK_LBUTTON, At(StageToClient(movie, 300, 50)));
            PostMessageW(movie, WM_LBUTTONUP, 0, At(StageToClient(movie, 300, 50)));
        },
        [&](CTovaliDlg&, HWND movie) {
            EXPECT_EQ(GetFocus(), movie);
            // Two presses move the hero from 100 to 140. Its 40-pixel square then covers 120..160,
            // which leaves 100 uncovered and puts blue at `right`.
            press(GetFocus(), VK_RIGHT);
            press(GetFocus(), VK_RIGHT);
            press(GetFocus(), VK_RETURN);
        },
        [&](CTovaliDlg& player, HWND movie) {
            EXPECT_TRUE(Near(PixelAt(movie, right), kBlue));
            EXPECT_FALSE(Near(PixelAt(movie, hero), kBlue));
            EXPECT_EQ(player.GetFlashPlayer()->Control().CurrentFrame(), 1);
            EXPECT_TRUE(player.IsWindowVisible());
            // A click elsewhere gives the list the keyboard back: Enter and Esc stay with the player.
            player.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            player.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        },
        [&](CTovaliDlg& player, HWND) {
            EXPECT_EQ(GetFocus(), player.GetProgrammeList()->GetHwnd());
            // The last step expects frame 1, the hero unmoved and the player still visible,
            // meaning neither key reached the movie or closed the window.
            press(GetFocus(), VK_RETURN);
            press(GetFocus(), VK_ESCAPE);
        },
        [&](CTovaliDlg& player, HWND movie) {
            EXPECT_EQ(player.GetFlashPlayer()->Control().CurrentFrame(), 1);
            EXPECT_TRUE(Near(PixelAt(movie, right), kBlue));
            EXPECT_TRUE(player.IsWindowVisible());
        },
    });
}
