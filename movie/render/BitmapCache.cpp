#include "movie/render/BitmapCache.h"

#include <cmath>

namespace movie {

namespace {

// The whole-pixel step from `from` to `to`, when they differ by no more than one.
bool wholeStep(double from, double to, int& step)
{
    const double delta = to - from;
    const double rounded = std::round(delta);
    if (!(std::abs(delta - rounded) < 1e-9) || std::abs(rounded) > (1 << 28))
        return false;
    step = static_cast<int>(rounded);
    return true;
}

}

const Layer* BitmapCache::find(const void* key, const Look& look, const Matrix& toDevice)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return nullptr;
    Entry& entry = found->second;
    entry.used = true;
    int dx = 0;
    int dy = 0;
    if (entry.look != look || !wholeStep(entry.toDevice.tx, toDevice.tx, dx) ||
        !wholeStep(entry.toDevice.ty, toDevice.ty, dy))
        return nullptr;
    entry.toDevice = toDevice;
    entry.layer.area = {entry.layer.area.x0 + dx, entry.layer.area.y0 + dy, entry.layer.area.x1 + dx,
                        entry.layer.area.y1 + dy};
    return &entry.layer;
}

bool BitmapCache::fits(const void* key, std::int64_t pixels) const
{
    const auto old = entries_.find(key);
    const std::int64_t freed = old == entries_.end() ? 0 : old->second.layer.area.area();
    return pixels <= kMaxPixels && totalPixels_ - freed + pixels <= kMaxTotalPixels;
}

const Layer* BitmapCache::store(const void* key, Look look, const Matrix& toDevice, Layer layer)
{
    if (const auto old = entries_.find(key); old != entries_.end()) {
        totalPixels_ -= old->second.layer.area.area();
        entries_.erase(old);
    }
    if (!fits(key, layer.area.area()))
        return nullptr;
    totalPixels_ += layer.area.area();
    Entry& entry = entries_[key];
    entry = Entry{std::move(look), toDevice, std::move(layer), true};
    return &entry.layer;
}

void BitmapCache::sweep()
{
    for (auto at = entries_.begin(); at != entries_.end();) {
        if (at->second.used) {
            at->second.used = false;
            ++at;
        } else {
            totalPixels_ -= at->second.layer.area.area();
            at = entries_.erase(at);
        }
    }
}

}
