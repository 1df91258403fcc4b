#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "movie/format/Filters.h"
#include "movie/format/Geometry.h"
#include "movie/format/SoundFormat.h"

namespace movie {

// Event bits of a clip action record, as the 32-bit form numbers them; the
// 16-bit form of version 5 files holds the low half.
namespace ClipEvent {
inline constexpr std::uint32_t Load = 0x1;
inline constexpr std::uint32_t EnterFrame = 0x2;
inline constexpr std::uint32_t Unload = 0x4;
inline constexpr std::uint32_t MouseMove = 0x8;
inline constexpr std::uint32_t MouseDown = 0x10;
inline constexpr std::uint32_t MouseUp = 0x20;
inline constexpr std::uint32_t KeyDown = 0x40;
inline constexpr std::uint32_t KeyUp = 0x80;
inline constexpr std::uint32_t Data = 0x100;
inline constexpr std::uint32_t Initialize = 0x200;
inline constexpr std::uint32_t Press = 0x400;
inline constexpr std::uint32_t Release = 0x800;
inline constexpr std::uint32_t ReleaseOutside = 0x1000;
inline constexpr std::uint32_t RollOver = 0x2000;
inline constexpr std::uint32_t RollOut = 0x4000;
inline constexpr std::uint32_t DragOver = 0x8000;
inline constexpr std::uint32_t DragOut = 0x10000;
// The events that make a clip with handlers for them act as a button.
inline constexpr std::uint32_t ButtonEvents = Press | Release | ReleaseOutside | RollOver | RollOut | DragOver | DragOut;
inline constexpr std::uint32_t KeyPress = 0x20000;
inline constexpr std::uint32_t Construct = 0x40000;
}

// One onClipEvent handler; the bytecode lies inside the movie's own bytes.
struct ClipAction {
    std::uint32_t events = 0;
    std::uint8_t keyCode = 0;
    std::span<const std::uint8_t> bytecode;
};

// How an object is composited onto what lies under it, numbered as files store them.
enum class BlendMode : std::uint8_t {
    Normal = 1,
    Layer,
    Multiply,
    Screen,
    Lighten,
    Darken,
    Difference,
    Add,
    Subtract,
    Invert,
    Alpha,
    Erase,
    Overlay,
    Hardlight,
};
inline constexpr int kBlendModeCount = 14;

// The mode a file's byte stands for; 0 and unknown values are normal.
BlendMode blendModeFromByte(std::uint8_t value);

// One PlaceObject or RemoveObject, in the order the frame gives them.
struct DisplayCommand {
    bool remove = false;
    bool move = false;
    std::uint16_t depth = 0;
    std::optional<std::uint16_t> characterId;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<std::uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<std::uint16_t> clipDepth;
    std::vector<Filter> filters;
    std::optional<BlendMode> blendMode;
    std::optional<bool> cacheAsBitmap;
    std::vector<ClipAction> clipActions;
};

struct Frame {
    std::vector<DisplayCommand> commands;
    // Bytecode inside the movie's own bytes; init scripts run once, before the others.
    std::vector<std::span<const std::uint8_t>> initScripts;
    std::vector<std::span<const std::uint8_t>> scripts;
    // For each of `scripts`, how many of `commands` come before it in the file.
    std::vector<std::size_t> scriptsAfter;
    std::vector<SoundStart> sounds;
    std::span<const std::uint8_t> streamBlock;
};

struct Timeline {
    int frameCount = 0;
    // How much of the file defines it: the whole file for the main timeline.
    std::size_t bytes = 0;
    // False when it declares more frames than it holds: it stops at its last.
    bool loops = true;
    // May hold fewer frames than frameCount: the missing ones change nothing.
    std::vector<Frame> frames;
    std::unordered_map<std::string, int> labels;  // keyed in lower case
    std::optional<StreamHead> streamHead;

    const Frame* frame(int index) const;
    std::optional<int> findLabel(const std::string& label) const;
};

std::string lowerCase(std::string text);

}
