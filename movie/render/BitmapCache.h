#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "movie/format/Geometry.h"
#include "movie/render/Layer.h"

namespace movie {

// Everything that decides an object's pixels apart from where it is on the canvas: its
// characters, their matrices and colours, down through its clips.
using Look = std::vector<std::uint64_t>;

// The finished pixels of objects cached as bitmaps, kept while they look the same.
class BitmapCache {
public:
    // The pixels kept for `key` when its look is the same and `toDevice` differs from the matrix
    // they were drawn under by whole pixels only, moved to where they go now; else null.
    const Layer* find(const void* key, const Look& look, const Matrix& toDevice);
    // Whether pixels of this many fit the budget in place of those kept for `key`.
    bool fits(const void* key, std::int64_t pixels) const;
    // Keeps `layer`, drawn under `toDevice`, for `key`; null when it does not fit the budget.
    const Layer* store(const void* key, Look look, const Matrix& toDevice, Layer layer);
    // Forgets what was not used since the last sweep.
    void sweep();

    // Beyond these an object is drawn afresh each time.
    static constexpr std::int64_t kMaxPixels = 1 << 22;
    static constexpr std::int64_t kMaxTotalPixels = 1 << 23;

private:
    struct Entry {
        Look look;
        Matrix toDevice;
        Layer layer;
        bool used = true;
    };

    std::unordered_map<const void*, Entry> entries_;
    std::int64_t totalPixels_ = 0;
};

}
