#include "movie/render/BlendModes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <emmintrin.h>

#include "movie/render/Blend.h"

namespace movie {

namespace {

// The modes work on two pixels at a time, one 16-bit lane per channel: every product of two
// channels is divided by 255 at once, so that sums stay within the lanes.

// a·b / 255, rounded, for lanes of 0..255: (x + 128) · 257 / 65536 is (x + 128) / 255 rounded down.
inline __m128i mul(__m128i a, __m128i b)
{
    return _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

inline __m128i alphas(__m128i pixels)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

inline __m128i inverse(__m128i lanes)
{
    return _mm_sub_epi16(_mm_set1_epi16(255), lanes);
}

inline __m128i select(__m128i mask, __m128i ifSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
}

// The alpha lane of each pixel.
inline __m128i alphaLanes()
{
    return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
}

// One side of a blend: premultiplied channels and the alpha beside each.
struct Side {
    __m128i c;
    __m128i a;
};

// The backdrop, whose alpha is often known to be full: its products with it then cost nothing.
template <bool kOpaqueUnder>
struct Under : Side {
    static constexpr bool kOpaque = kOpaqueUnder;
    __m128i timesAlpha(__m128i lanes) const { return kOpaqueUnder ? lanes : mul(lanes, a); }
    __m128i timesClear(__m128i lanes) const { return kOpaqueUnder ? _mm_setzero_si128() : mul(lanes, inverse(a)); }
};

// The blend terms of the separable modes: sa·da·B(s/sa, d/da) / 255, from the object's
// channels (s) over the backdrop's (d).
struct Multiply {
    template <typename U>
    static __m128i term(const Side& s, const U& d) { return mul(s.c, d.c); }
};
struct Screen {
    template <typename U>
    static __m128i term(const Side& s, const U& d)
    {
        return _mm_sub_epi16(_mm_add_epi16(d.timesAlpha(s.c), mul(d.c, s.a)), mul(s.c, d.c));
    }
};
struct Lighten {
    template <typename U>
    static __m128i term(const Side& s, const U& d) { return _mm_max_epi16(d.timesAlpha(s.c), mul(d.c, s.a)); }
};
struct Darken {
    template <typename U>
    static __m128i term(const Side& s, const U& d) { return _mm_min_epi16(d.timesAlpha(s.c), mul(d.c, s.a)); }
};
struct Difference {
    template <typename U>
    static __m128i term(const Side& s, const U& d)
    {
        const __m128i a = d.timesAlpha(s.c);
        const __m128i b = mul(d.c, s.a);
        return _mm_max_epi16(_mm_sub_epi16(a, b), _mm_sub_epi16(b, a));
    }
};
struct Add {
    template <typename U>
    static __m128i term(const Side& s, const U& d)
    {
        return _mm_min_epi16(d.timesAlpha(s.a), _mm_add_epi16(d.timesAlpha(s.c), mul(d.c, s.a)));
    }
};
struct Subtract {
    template <typename U>
    static __m128i term(const Side& s, const U& d)
    {
        return _mm_max_epi16(_mm_setzero_si128(), _mm_sub_epi16(mul(d.c, s.a), d.timesAlpha(s.c)));
    }
};
// Multiplies where `by` is in its darker half, screens where it is in its lighter half.
template <typename U>
inline __m128i hardMix(const Side& by, const Side& s, const U& d)
{
    const __m128i lighter = _mm_cmpgt_epi16(_mm_add_epi16(by.c, by.c), by.a);
    const __m128i multiplied = _mm_slli_epi16(mul(s.c, d.c), 1);
    const __m128i screened =
        _mm_sub_epi16(d.timesAlpha(s.a), _mm_slli_epi16(mul(_mm_sub_epi16(d.a, d.c), _mm_sub_epi16(s.a, s.c)), 1));
    return select(lighter, screened, multiplied);
}

// Over an opaque backdrop the whole colour of these modes folds into one product: d·(255 - sa + 2s)
// where multiplied, 255 - (255 - d)·(255 + sa - 2s) where screened, each over 255. The products
// stay within 16 bits: overlay's factor of d or 255 - d is at most 127, hardlight's other factor
// at most 255.
inline __m128i hardMixOverOpaque(__m128i lighter, const Side& s, __m128i d)
{
    const __m128i flip = _mm_and_si128(lighter, _mm_set1_epi16(255));
    const __m128i twice = _mm_add_epi16(s.c, s.c);
    const __m128i multiplied = _mm_add_epi16(inverse(s.a), twice);
    const __m128i screened = _mm_sub_epi16(_mm_add_epi16(_mm_set1_epi16(255), s.a), twice);
    return _mm_xor_si128(mul(_mm_xor_si128(d, flip), select(lighter, screened, multiplied)), flip);
}

struct Overlay {
    template <typename U>
    static __m128i term(const Side& s, const U& d) { return hardMix(d, s, d); }
    static __m128i overOpaque(const Side& s, const Side& d)
    {
        return hardMixOverOpaque(_mm_cmpgt_epi16(_mm_add_epi16(d.c, d.c), d.a), s, d.c);
    }
};
struct Hardlight {
    template <typename U>
    static __m128i term(const Side& s, const U& d) { return hardMix(s, s, d); }
    static __m128i overOpaque(const Side& s, const Side& d)
    {
        return hardMixOverOpaque(_mm_cmpgt_epi16(_mm_add_epi16(s.c, s.c), s.a), s, d.c);
    }
};

// (1 - da)·s + (1 - sa)·d + term per colour; alpha is the union of both.
// Over an opaque backdrop the result is opaque: its alpha lanes are left to the caller, and
// packing the lanes to bytes keeps the colours within 0..255.
template <typename Mode>
struct Separable {
    static constexpr bool kTransparentKeeps = true;
    static constexpr bool kOpaqueStaysOpaque = true;
    template <typename U>
    static __m128i apply(const Side& s, const U& d)
    {
        if constexpr (U::kOpaque && requires { Mode::overOpaque(s, d); })
            return Mode::overOpaque(s, d);
        __m128i colour = _mm_add_epi16(mul(d.c, inverse(s.a)), Mode::term(s, d));
        if constexpr (U::kOpaque)
            return colour;
        const __m128i alpha = _mm_sub_epi16(_mm_add_epi16(s.a, d.a), d.timesAlpha(s.a));
        colour = _mm_add_epi16(colour, d.timesClear(s.c));
        colour = _mm_min_epi16(_mm_max_epi16(colour, _mm_setzero_si128()), alpha);
        return select(alphaLanes(), alpha, colour);
    }
};

// Keeps what is under by the object's alpha.
struct KeepByAlpha {
    static constexpr bool kTransparentKeeps = false;
    static constexpr bool kOpaqueStaysOpaque = false;
    template <typename U>
    static __m128i apply(const Side& s, const U& d) { return mul(d.c, s.a); }
};

// Clears what is under by the object's alpha.
struct EraseByAlpha {
    static constexpr bool kTransparentKeeps = true;
    static constexpr bool kOpaqueStaysOpaque = false;
    template <typename U>
    static __m128i apply(const Side& s, const U& d) { return mul(d.c, inverse(s.a)); }
};

// The colours under, inverted as far as the object covers them; the object's own colours do not show.
struct InvertUnder {
    static constexpr bool kTransparentKeeps = true;
    static constexpr bool kOpaqueStaysOpaque = true;
    template <typename U>
    static __m128i apply(const Side& s, const U& d)
    {
        const __m128i colour = _mm_add_epi16(mul(s.a, _mm_sub_epi16(d.a, d.c)), mul(inverse(s.a), d.c));
        return select(alphaLanes(), d.a, colour);
    }
};

// Channels of a premultiplied pixel never exceed its alpha; those that do are cut down.
inline Side side(__m128i pixels)
{
    const __m128i a = alphas(pixels);
    return {_mm_min_epi16(pixels, a), a};
}

// An opaque backdrop's channels cannot exceed its alpha, so they need no cutting down.
template <bool kOpaque>
inline Under<kOpaque> backdrop(__m128i pixels)
{
    if constexpr (kOpaque)
        return {{pixels, _mm_set1_epi16(255)}};
    return {side(pixels)};
}

// Four pixels of the object over four of the backdrop, two at a time, the results weighed
// against the backdrop by the coverage lanes unless all are fully covered.
// Kept inline so that what depends on a solid colour alone is worked out once a row.
template <typename Pixel, bool kWeighed, bool kOpaque>
[[gnu::always_inline]] inline __m128i fourWith(__m128i under, __m128i object, __m128i coverage)
{
    const __m128i zero = _mm_setzero_si128();
    const auto two = [](__m128i dst, __m128i src, __m128i weight) {
        __m128i result = Pixel::apply(side(src), backdrop<kOpaque>(dst));
        if constexpr (!kWeighed)
            return result;
        result = _mm_min_epi16(_mm_max_epi16(result, _mm_setzero_si128()), _mm_set1_epi16(255));
        return _mm_add_epi16(mul(result, weight), mul(dst, inverse(weight)));
    };
    const __m128i result = _mm_packus_epi16(
        two(_mm_unpacklo_epi8(under, zero), _mm_unpacklo_epi8(object, zero), _mm_unpacklo_epi8(coverage, zero)),
        two(_mm_unpackhi_epi8(under, zero), _mm_unpackhi_epi8(object, zero), _mm_unpackhi_epi8(coverage, zero)));
    if constexpr (kOpaque && Pixel::kOpaqueStaysOpaque)
        return _mm_or_si128(result, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
    return result;
}

// Four pixels; `coverage` holds a weight byte a pixel.
template <typename Pixel>
[[gnu::always_inline]] inline void four(std::uint32_t* dst, __m128i s, std::uint32_t coverage)
{
    if (Pixel::kTransparentKeeps && _mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xFFFF)
        return;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const bool opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(d, 24), _mm_set1_epi32(255))) == 0xFFFF;
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(coverage));
    c = _mm_unpacklo_epi16(_mm_unpacklo_epi8(c, c), _mm_unpacklo_epi8(c, c));
    __m128i result;
    if (coverage == 0xFFFFFFFFu)
        result = opaque ? fourWith<Pixel, false, true>(d, s, c) : fourWith<Pixel, false, false>(d, s, c);
    else
        result = opaque ? fourWith<Pixel, true, true>(d, s, c) : fourWith<Pixel, true, false>(d, s, c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), result);
}

// The object's pixels of a row, one each or one colour for all: the colour's own sums are then
// worked out once for the row.
struct Pixels {
    const std::uint32_t* values;
    __m128i four(int i) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)); }
    void copy(int i, std::size_t count, std::uint32_t* out) const { std::memcpy(out, values + i, count * 4); }
};

struct Solid {
    std::uint32_t color;
    __m128i four(int) const { return _mm_set1_epi32(static_cast<int>(color)); }
    void copy(int, std::size_t count, std::uint32_t* out) const { std::fill(out, out + count, color); }
};

template <typename Pixel, typename Source>
void compositeWith(std::uint32_t* dst, Source source, const std::uint8_t* coverage, int count)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint32_t weights = 0xFFFFFFFFu;
        if (coverage)
            std::memcpy(&weights, coverage + i, 4);
        if (weights != 0)
            four<Pixel>(dst + i, source.four(i), weights);
    }
    if (i == count)
        return;
    // The last pixels of the row go through the same four-pixel step, the rest of it empty.
    std::uint32_t under[4] = {};
    std::uint32_t over[4] = {};
    std::uint8_t weights[4] = {};
    const auto left = static_cast<std::size_t>(count - i);
    std::memcpy(under, dst + i, left * 4);
    source.copy(i, left, over);
    std::memset(weights, 255, left);
    if (coverage)
        std::memcpy(weights, coverage + i, left);
    std::uint32_t packed = 0;
    std::memcpy(&packed, weights, 4);
    four<Pixel>(under, _mm_loadu_si128(reinterpret_cast<const __m128i*>(over)), packed);
    std::memcpy(dst + i, under, left * 4);
}

void over(std::uint32_t* dst, Pixels source, const std::uint8_t* coverage, int count)
{
    blendRow(dst, source.values, coverage, 255, count);
}

void over(std::uint32_t* dst, Solid source, const std::uint8_t* coverage, int count)
{
    blendRowSolid(dst, source.color, coverage, 255, count);
}

template <typename Source>
using RowComposite = void (*)(std::uint32_t*, Source, const std::uint8_t*, int);

// By mode, in the files' numbering from 1.
template <typename Source>
constexpr std::array<RowComposite<Source>, kBlendModeCount> kComposites = {
    over,
    over,
    compositeWith<Separable<Multiply>, Source>,
    compositeWith<Separable<Screen>, Source>,
    compositeWith<Separable<Lighten>, Source>,
    compositeWith<Separable<Darken>, Source>,
    compositeWith<Separable<Difference>, Source>,
    compositeWith<Separable<Add>, Source>,
    compositeWith<Separable<Subtract>, Source>,
    compositeWith<InvertUnder, Source>,
    compositeWith<KeepByAlpha, Source>,
    compositeWith<EraseByAlpha, Source>,
    compositeWith<Separable<Overlay>, Source>,
    compositeWith<Separable<Hardlight>, Source>,
};

}

void compositeRow(BlendMode mode, std::uint32_t* dst, const std::uint32_t* src, const std::uint8_t* coverage,
                  int count)
{
    kComposites<Pixels>[static_cast<std::size_t>(mode) - 1](dst, Pixels{src}, coverage, count);
}

void compositeRowSolid(BlendMode mode, std::uint32_t* dst, std::uint32_t color, const std::uint8_t* coverage,
                       int count)
{
    kComposites<Solid>[static_cast<std::size_t>(mode) - 1](dst, Solid{color}, coverage, count);
}

}
