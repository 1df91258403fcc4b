#pragma once
#include <functional>

class QmCell;

// The player window's layout as data: how its cells split, and which control sits in
// which cell with which placement. The window and its layout test both read it from here.
namespace PlayerLayout {

enum class Part {
    TitleBack,
    Logo,
    Title,
    BorderLeft,
    BorderRight,
    MenuButton,
    Movie,
    List,
    Mute,
    Play,
    Slider,
    Link1,
    Link2,
    Tip,
    BorderBottom,
};

constexpr int kMenuButtons = 15;

// Attaches the control for `part` (`index` tells the menu buttons apart) to `cell`.
using AttachFn = std::function<void(QmCell* cell, Part part, int index, const wchar_t* placement)>;

// Splits `root` into the player's cells and attaches every control through `attach`, in
// an order where each anchor comes before the controls placed against it. A cell that
// cannot be found is handed on as null.
void Apply(QmCell& root, const AttachFn& attach);

}
