#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "movie/format/Geometry.h"
#include "movie/format/Movie.h"
#include "movie/display/Playhead.h"
#include "movie/render/PixelRect.h"

namespace movie {

// Finds the part of the picture that changed between two renders of a display tree,
// by comparing what each depth draws, where and how.
class DamageTracker {
public:
    // Lists what the tree would draw now; damage() compares it with the last committed list.
    void collect(const Movie& movie, const Playhead& root, const Matrix& toDevice, int width, int height);
    PixelRect damage() const;
    // The collected list becomes the picture on the canvas.
    void commit();
    // The canvas no longer shows the committed list; the next damage is the whole canvas.
    void forget() { known_ = false; }

private:
    struct Leaf {
        std::uint16_t characterId = 0;
        std::uint16_t ratio = 0;
        std::uint16_t clipDepth = 0;
        Matrix matrix;
        ColorTransform colors;
        // Nothing when the character's extent is unknown: any change redraws everything.
        std::optional<PixelRect> box;
        // What scripts drew: it changes with every change to the drawing.
        std::uint64_t drawingRevision = 0;
        // The clip a script made this sprite's mask.
        const void* mask = nullptr;
        // The blend modes and opaque backgrounds of it and the clips it lies in: a change
        // recolours it where it is.
        std::uint64_t blending = 0;

        bool sameDrawing(const Leaf& other) const;
    };

    struct Walk {
        Matrix toDevice;
        ColorTransform colors;
        std::uint64_t path = 0;
        std::uint64_t blending = 0;
        int nesting = 0;
        // Under a filter, which spreads pixels past an object's box, or in a clip with a scaling
        // grid, which moves them: any change redraws everything.
        bool spread = false;
    };

    // Where and how what `instance` shows (through `timeline`, if any) is drawn, from `at`.
    static Walk enter(const Walk& at, std::uint64_t path, const Instance& instance, const Playhead* timeline);
    void walk(const Movie& movie, const Playhead& playhead, const Walk& at);
    void add(std::uint64_t key, Leaf leaf);
    void damage(PixelRect& area, const Leaf& leaf) const;

    std::unordered_map<std::uint64_t, Leaf> current_;
    std::unordered_map<std::uint64_t, Leaf> committed_;
    int width_ = 0;
    int height_ = 0;
    bool known_ = false;
    bool overflow_ = false;
};

}
