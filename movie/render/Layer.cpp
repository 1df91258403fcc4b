/*
 * Applies a colour transform to a layer's premultiplied pixels by undoing the premultiply,
 * transforming the straight colour and premultiplying again.
 */
#include "movie/render/Layer.h"

namespace movie {

void recolor(Layer& layer, const ColorTransform& transform)
{
    if (transform.isIdentity())
        return;
    for (std::uint32_t& pixel : layer.pixels) {
        const std::uint32_t alpha = pixel >> 24;
        // Nothing was drawn there: it stays transparent, whatever the transform adds.
        if (alpha == 0)
            continue;
        const auto plain = [&](int shift) {
            // Rounded unpremultiply: 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (((pixel >> shift) & 0xFF) * 255 + alpha / 2) / alpha));
        };
        pixel = premultiply(transform.apply({plain(16), plain(8), plain(0), static_cast<std::uint8_t>(alpha)}));
    }
}

}
