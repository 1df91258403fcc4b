#pragma once

#include <cstdint>
#include <vector>

#include "movie/render/Canvas.h"
#include "movie/format/Geometry.h"
#include "movie/format/Movie.h"
#include "movie/display/Playhead.h"
#include "movie/render/ShapeRenderer.h"
#include "movie/render/TextRenderer.h"

namespace movie {

// Draws a timeline's display list, sprites through their own, under the given transforms.
class Renderer {
public:
    void draw(const Canvas& canvas, const Movie& movie, const Playhead& playhead, const Matrix& toDevice,
              const ColorTransform& transform);
    void setSystemFont(SystemFont* font) { text_.setSystemFont(font); }

private:
    // A shape or a static text.
    void drawCharacter(const Canvas& canvas, const Movie& movie, std::uint16_t characterId, std::uint16_t ratio,
                       const Matrix& toDevice, const ColorTransform& colors);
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
};

// Where the stage goes in a window of the given size: uniformly scaled to fit, centred.
Matrix showAll(const Rect& stage, int width, int height);

void fillCanvas(const Canvas& canvas, std::uint32_t color);

}
