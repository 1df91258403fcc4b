#include "movie/render/BoxBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace movie {

BoxWidth::BoxWidth(double width)
{
    if (!(width > 1))
        return;
    const double half = (width - 1) / 2;
    radius_ = static_cast<int>(half);
    double fraction = half - radius_;
    // Rounding noise must not widen the box by a whole tap.
    if (fraction > 0.99) {
        ++radius_;
        fraction = 0;
    } else if (fraction < 0.01) {
        fraction = 0;
    }
    width_ = 2 * radius_ + 1 + 2 * fraction;
    fullWeight_ = static_cast<float>(1 / width_);
    edgeWeight_ = static_cast<float>(fraction / width_);
    const auto sixteenBits = [](double value) { return static_cast<std::uint16_t>(std::min(std::lround(value), 65535L)); };
    reciprocal16_ = sixteenBits(65536 / width_);
    edge16_ = sixteenBits(fraction * 65536);
    half_ = sixteenBits(width_ / 2);
}

namespace {

// Bytes across one strip: the running sums of a strip stay in the first-level cache, and a
// strip of a tall image in the second.
constexpr int kStripBytes = 256;

#if defined(__SSE2__)

// Eight columns of a box: (sum + edges * fraction + width / 2) / width, in 16-bit lanes.
template <bool withEdges>
__m128i boxAverage(__m128i sum, __m128i before, __m128i after, BoxWidth box)
{
    if constexpr (withEdges)
        sum = _mm_add_epi16(sum, _mm_mulhi_epu16(_mm_add_epi16(before, after), _mm_set1_epi16(static_cast<short>(box.edge16()))));
    sum = _mm_add_epi16(sum, _mm_set1_epi16(static_cast<short>(box.half())));
    return _mm_mulhi_epu16(sum, _mm_set1_epi16(static_cast<short>(box.reciprocal16())));
}

// The narrow box's row: sixteen byte columns at a time, their sums in 16-bit lanes.
template <bool withEdges>
void blurRowNarrow(const std::uint8_t* src, std::uint8_t* out, std::uint16_t* sums, int stride, BoxWidth box)
{
    const int r = box.radius();
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < stride; i += 16) {
        const auto load = [&](int row) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + row * stride + i));
        };
        const __m128i enter = load(r);
        const __m128i leave = load(-r);
        const __m128i before = withEdges ? load(-r - 1) : zero;
        const __m128i after = withEdges ? load(r + 1) : zero;
        auto* sumLanes = reinterpret_cast<__m128i*>(sums + i);
        const __m128i low = _mm_add_epi16(_mm_load_si128(sumLanes), _mm_unpacklo_epi8(enter, zero));
        const __m128i high = _mm_add_epi16(_mm_load_si128(sumLanes + 1), _mm_unpackhi_epi8(enter, zero));
        const __m128i averageLow = boxAverage<withEdges>(low, _mm_unpacklo_epi8(before, zero), _mm_unpacklo_epi8(after, zero), box);
        const __m128i averageHigh = boxAverage<withEdges>(high, _mm_unpackhi_epi8(before, zero), _mm_unpackhi_epi8(after, zero), box);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(averageLow, averageHigh));
        _mm_store_si128(sumLanes, _mm_sub_epi16(low, _mm_unpacklo_epi8(leave, zero)));
        _mm_store_si128(sumLanes + 1, _mm_sub_epi16(high, _mm_unpackhi_epi8(leave, zero)));
    }
}

#endif

// Rows of kStripBytes with zero rows above and below, so a pass reads past either end
// without checks; two buffers, each pass reading one and writing the other.
class Strip {
public:
    Strip(int rows, BoxWidth box)
        : rows_(rows), pad_(box.radius() + 1),
          front_(static_cast<std::size_t>(rows + 2 * pad_) * kStripBytes),
          back_(front_.size())
    {
    }

    std::uint8_t* row(int y) { return front_.data() + static_cast<std::ptrdiff_t>(y + pad_) * kStripBytes; }

    void blur(BoxWidth box, int passes)
    {
        for (int pass = 0; pass < passes; ++pass) {
            if (box.edgeWeight() > 0)
                blurPass<true>(box);
            else
                blurPass<false>(box);
            front_.swap(back_);
        }
    }

private:
    // A running sum down each byte column: one add and one subtract per pixel and pass.
    template <bool withEdges>
    void blurPass(BoxWidth box)
    {
#if defined(__SSE2__)
        if (box.narrow()) {
            blurPassNarrow<withEdges>(box);
            return;
        }
#endif
        const std::uint8_t* src = row(0);
        std::uint8_t* dst = back_.data() + static_cast<std::ptrdiff_t>(pad_) * kStripBytes;
        const int r = box.radius();
        std::array<std::int32_t, kStripBytes> sums{};
        for (int y = -r; y < r; ++y)
            for (int i = 0; i < kStripBytes; ++i)
                sums[i] += src[y * kStripBytes + i];
        for (int y = 0; y < rows_; ++y)
            blurRow<withEdges>(src + y * kStripBytes, dst + y * kStripBytes, sums.data(), box);
    }

#if defined(__SSE2__)
    template <bool withEdges>
    void blurPassNarrow(BoxWidth box)
    {
        const std::uint8_t* src = row(0);
        std::uint8_t* dst = back_.data() + static_cast<std::ptrdiff_t>(pad_) * kStripBytes;
        const int r = box.radius();
        alignas(16) std::array<std::uint16_t, kStripBytes> sums{};
        for (int y = -r; y < r; ++y)
            for (int i = 0; i < kStripBytes; ++i)
                sums[i] = static_cast<std::uint16_t>(sums[i] + src[y * kStripBytes + i]);
        for (int y = 0; y < rows_; ++y)
            blurRowNarrow<withEdges>(src + y * kStripBytes, dst + y * kStripBytes, sums.data(), kStripBytes, box);
    }
#endif

    // Output row from the rows around it; separate buffers, which lets the loop run in vectors.
    template <bool withEdges>
    static void blurRow(const std::uint8_t* __restrict src, std::uint8_t* __restrict out, std::int32_t* __restrict sums,
                        BoxWidth box)
    {
        const int r = box.radius();
        const float full = box.fullWeight();
        const float edge = box.edgeWeight();
        const std::uint8_t* enter = src + r * kStripBytes;
        const std::uint8_t* leave = src - r * kStripBytes;
        const std::uint8_t* before = src - (r + 1) * kStripBytes;
        const std::uint8_t* after = src + (r + 1) * kStripBytes;
        for (int i = 0; i < kStripBytes; ++i) {
            const std::int32_t sum = sums[i] + enter[i];
            float value = static_cast<float>(sum) * full + 0.5f;
            if constexpr (withEdges)
                value += static_cast<float>(before[i] + after[i]) * edge;
            out[i] = static_cast<std::uint8_t>(static_cast<std::int32_t>(value));
            sums[i] = sum - leave[i];
        }
    }

    int rows_ = 0;
    int pad_ = 0;
    std::vector<std::uint8_t> front_;
    std::vector<std::uint8_t> back_;
};

std::uint8_t* at(const ByteImage& image, int x, int y)
{
    return image.data + y * image.stride + static_cast<std::ptrdiff_t>(x) * image.channels;
}

// Strips of whole columns, copied in, blurred down and copied back.
void blurColumns(const ByteImage& image, PixelArea area, BoxWidth box, int passes)
{
    const int rows = area.y1 - area.y0;
    Strip strip(rows, box);
    const int areaBytes = (area.x1 - area.x0) * image.channels;
    for (int offset = 0; offset < areaBytes; offset += kStripBytes) {
        const int bytes = std::min(kStripBytes, areaBytes - offset);
        for (int y = 0; y < rows; ++y)
            std::memcpy(strip.row(y), at(image, area.x0, area.y0 + y) + offset, static_cast<std::size_t>(bytes));
        strip.blur(box, passes);
        for (int y = 0; y < rows; ++y)
            std::memcpy(at(image, area.x0, area.y0 + y) + offset, strip.row(y), static_cast<std::size_t>(bytes));
    }
}

// Copies between a band of image rows and the strip that holds them on their side: the
// columns x0..x1 of the band's rows j0..j1, a few columns at a time so both sides stay in
// the first-level cache.
struct Block {
    int x0 = 0;
    int x1 = 0;
    int j0 = 0;
    int j1 = 0;
};

template <int channels, bool intoStrip>
void turn(const ByteImage& image, PixelArea area, int band, Block block, Strip& strip)
{
    constexpr int tile = 16;
    for (int x0 = block.x0; x0 < block.x1; x0 += tile) {
        const int x1 = std::min(block.x1, x0 + tile);
        for (int j = block.j0; j < block.j1; ++j) {
            std::uint8_t* pixels = at(image, area.x0, band + j);
            for (int x = x0; x < x1; ++x) {
                std::uint8_t* turned = strip.row(x) + j * channels;
                if constexpr (intoStrip)
                    std::memcpy(turned, pixels + x * channels, channels);
                else
                    std::memcpy(pixels + x * channels, turned, channels);
            }
        }
    }
}

#if defined(__SSE2__)

// Four rows of four pixels become four columns; its own inverse.
void transpose4x4(std::array<const std::uint8_t*, 4> from, std::array<std::uint8_t*, 4> to)
{
    const auto load = [&](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from[static_cast<std::size_t>(k)])); };
    const __m128i r0 = load(0);
    const __m128i r1 = load(1);
    const __m128i r2 = load(2);
    const __m128i r3 = load(3);
    const __m128i low01 = _mm_unpacklo_epi32(r0, r1);
    const __m128i low23 = _mm_unpacklo_epi32(r2, r3);
    const __m128i high01 = _mm_unpackhi_epi32(r0, r1);
    const __m128i high23 = _mm_unpackhi_epi32(r2, r3);
    const auto store = [&](int k, __m128i value) { _mm_storeu_si128(reinterpret_cast<__m128i*>(to[static_cast<std::size_t>(k)]), value); };
    store(0, _mm_unpacklo_epi64(low01, low23));
    store(1, _mm_unpackhi_epi64(low01, low23));
    store(2, _mm_unpacklo_epi64(high01, high23));
    store(3, _mm_unpackhi_epi64(high01, high23));
}

// Whole pixels four by four; the ragged right and bottom edges one by one.
template <bool intoStrip>
void turnPixels(const ByteImage& image, PixelArea area, int band, int rows, Strip& strip)
{
    const int columns = area.x1 - area.x0;
    const int wholeColumns = columns & ~3;
    const int wholeRows = rows & ~3;
    for (int x = 0; x < wholeColumns; x += 4) {
        for (int j = 0; j < wholeRows; j += 4) {
            std::array<std::uint8_t*, 4> image4{};
            std::array<std::uint8_t*, 4> strip4{};
            for (int k = 0; k < 4; ++k) {
                image4[static_cast<std::size_t>(k)] = at(image, area.x0 + x, band + j + k);
                strip4[static_cast<std::size_t>(k)] = strip.row(x + k) + j * 4;
            }
            if constexpr (intoStrip)
                transpose4x4({image4[0], image4[1], image4[2], image4[3]}, strip4);
            else
                transpose4x4({strip4[0], strip4[1], strip4[2], strip4[3]}, image4);
        }
    }
    turn<4, intoStrip>(image, area, band, {0, wholeColumns, wholeRows, rows}, strip);
    turn<4, intoStrip>(image, area, band, {wholeColumns, columns, 0, rows}, strip);
}

#endif

template <int channels, bool intoStrip>
void turnBand(const ByteImage& image, PixelArea area, int band, int rows, Strip& strip)
{
#if defined(__SSE2__)
    if constexpr (channels == 4) {
        turnPixels<intoStrip>(image, area, band, rows, strip);
        return;
    }
#endif
    turn<channels, intoStrip>(image, area, band, {0, area.x1 - area.x0, 0, rows}, strip);
}

// Bands of rows turned on their side, so rows blur with the same running sums as columns.
template <int channels>
void blurRows(const ByteImage& image, PixelArea area, BoxWidth box, int passes)
{
    constexpr int bandRows = kStripBytes / channels;
    Strip strip(area.x1 - area.x0, box);
    for (int band = area.y0; band < area.y1; band += bandRows) {
        const int rows = std::min(bandRows, area.y1 - band);
        turnBand<channels, true>(image, area, band, rows, strip);
        strip.blur(box, passes);
        turnBand<channels, false>(image, area, band, rows, strip);
    }
}

}

void boxBlur(const ByteImage& image, PixelArea area, BoxWidth x, BoxWidth y, int passes)
{
    area.x0 = std::max(area.x0, 0);
    area.y0 = std::max(area.y0, 0);
    area.x1 = std::min(area.x1, image.width);
    area.y1 = std::min(area.y1, image.height);
    if (area.empty() || passes <= 0)
        return;
    if (x.blurs()) {
        if (image.channels == 4)
            blurRows<4>(image, area, x, passes);
        else
            blurRows<1>(image, area, x, passes);
    }
    if (y.blurs())
        blurColumns(image, area, y, passes);
}

}
