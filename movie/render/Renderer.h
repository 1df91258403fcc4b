#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "movie/render/BitmapCache.h"
#include "movie/render/Filters.h"
#include "movie/render/Canvas.h"
#include "movie/render/DrawnObject.h"
#include "movie/format/Geometry.h"
#include "movie/format/Movie.h"
#include "movie/display/Playhead.h"
#include "movie/render/Layer.h"
#include "movie/render/ShapeRenderer.h"
#include "movie/render/TextRenderer.h"

namespace movie {

// Draws a timeline's display list, sprites through their own, under the given transforms.
//
// An object with a blend mode other than normal, or cached as a bitmap, is drawn apart into a
// Layer and then composited onto what lies under it (a shape of one fill and no lines needs no
// layer: its fill is composited by mode as it is drawn; nor does a shape in layer mode):
//   1. the layer covers the object's box on the canvas (its whole box when cached);
//   2. the object is drawn into it, transparent at first, under no mask;
//   3. finishLayer() is where the layer's pixels are complete: a blended object takes its colour
//      transform there as a whole; anything else that works on an object's pixels as a whole
//      (filters) belongs there too, with the box of step 1 grown by its reach and the objects
//      it applies to sent down this path (drawnApart() and blendedFillByFill() in the source);
//   4. the layer is composited with the blend mode, weighted by the masks in force.
// Alpha and erase work on the layer they are composited onto: the nearest enclosing object
// drawn apart, or the stage, which is then drawn transparent and put over its background.
class Renderer {
public:
    struct Root {
        const Movie* movie = nullptr;
        const Playhead* playhead = nullptr;
    };

    // The whole picture: the background, then each root timeline in order, drawn as an object
    // at its place on the stage (apart, when its look asks for it, as a clip would be).
    void drawStage(const Canvas& canvas, std::uint32_t background, std::span<const Root> roots,
                   const Matrix& toDevice);
    void draw(const Canvas& canvas, const Movie& movie, const Playhead& playhead, const Matrix& toDevice,
              const ColorTransform& transform);
    void setSystemFont(SystemFont* font) { text_.setSystemFont(font); }

private:
    // A shape or a static text.
    void drawCharacter(const Canvas& canvas, const Movie& movie, std::uint16_t characterId, std::uint16_t ratio,
                       const Matrix& toDevice, const ColorTransform& colors);
    void drawRoots(const Canvas& canvas, std::uint32_t background, std::span<const Root> roots,
                   const Matrix& toDevice, bool stageAsLayer);
    void drawObject(const Canvas& canvas, const Movie& movie, DrawnObject object, const Matrix& toDevice,
                    const ColorTransform& colors);
    void drawContent(const Canvas& canvas, const Movie& movie, DrawnObject object, const Matrix& toDevice,
                     const ColorTransform& colors);
    // The clip's box in its opaque background colour, under what it shows.
    void drawOpaqueBackground(const Canvas& canvas, const Movie& movie, DrawnObject object, const Matrix& toDevice,
                              const ColorTransform& colors);
    void drawApart(const Canvas& canvas, const Movie& movie, DrawnObject object, const Matrix& toDevice,
                   const ColorTransform& colors);
    // The finished pixels of a cached object, kept or drawn now; null when it cannot be cached.
    const Layer* cachedLayer(const Movie& movie, DrawnObject object, const Matrix& toDevice,
                             const ColorTransform& colors, const PixelRect& box);
    Layer drawLayer(const Movie& movie, DrawnObject object, const Matrix& toDevice, const ColorTransform& colors,
                    const PixelRect& area);
    void finishLayer(Layer& layer, const Instance& instance, const ColorTransform& colors, FilterScale scale);
    void composite(const Canvas& canvas, const Layer& layer, BlendMode mode);
    // A sprite with a scaling grid that is scaled on the stage, part by part; false when it
    // is drawn as usual instead.
    bool drawThroughGrid(const Canvas& canvas, const Movie& movie, const Playhead& clip, const Matrix& toDevice,
                         const ColorTransform& colors);
    // A sprite, under the clip that masks it when a script gave it one.
    void drawClip(const Canvas& canvas, const Movie& movie, const Playhead& clip, const Matrix& toDevice,
                  const ColorTransform& colors);
    // Puts a mask in force that `paint` draws, within the masks already in force.
    template <typename Paint>
    void pushMask(const Canvas& canvas, Paint&& paint);
    void popMask();
    void drawMask(const Canvas& canvas, const Movie& movie, const Instance& instance, const Matrix& toDevice,
                  std::uint8_t* mask, int nesting);
    void drawTimelineMask(const Canvas& canvas, const Movie& movie, const Playhead& timeline, const Matrix& toDevice,
                          std::uint8_t* mask, int nesting);

    ShapeRenderer shapes_;
    TextRenderer text_;
    // Masks in force, innermost last; each already includes the ones before it.
    std::vector<std::vector<std::uint8_t>> masks_;
    // The main timeline's place on the canvas: clips that mask others are placed from it.
    Matrix rootToDevice_;
    BitmapCache cache_;
    // Device pixels per twip of the stage; drawn outside a stage, a twip is a twentieth of a pixel.
    double stagePixelsPerTwip_ = 1.0 / 20;
    // Pixels of layers composited already, for the next ones.
    std::vector<std::vector<std::uint32_t>> spareLayers_;
    // How many layers are being drawn into, one inside the other.
    int layersOpen_ = 0;
    // Whether the stage was drawn as a layer last time, and whether alpha or erase acted on it.
    bool stageAsLayer_ = false;
    bool stageErased_ = false;
};

// Where the stage goes in a window of the given size: uniformly scaled to fit, centred.
Matrix showAll(const Rect& stage, int width, int height);

void fillCanvas(const Canvas& canvas, std::uint32_t color);

}
