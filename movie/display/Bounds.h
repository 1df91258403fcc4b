#pragma once

#include <optional>

#include "movie/format/Geometry.h"

namespace movie {

class Movie;
class Playhead;
struct Instance;

struct Box {
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;

    void include(const Box& other);
};

// The matrix from the clip's own twips to the main timeline's.
Matrix clipToRoot(const Playhead& clip);
// The same on to the stage's twips, through where its root is placed there.
Matrix clipToStage(const Playhead& clip);
// Where the clip's root is placed on the stage.
Matrix rootToStage(const Playhead& clip);

// The box around everything a timeline shows, in twips, with `toOuter` applied to its own
// coordinates; nothing when it shows nothing.
std::optional<Box> contentBounds(const Movie& movie, const Playhead& timeline, const Matrix& toOuter);

// The box around what a timeline shows, shape by shape (in the characters of a movie loaded
// into it), its own coordinates taken through `toOuter`; nothing when it shows nothing.
std::optional<Box> timelineBounds(const Movie& movie, const Playhead& timeline, const Matrix& toOuter);

// The box around what one placed object shows, its own coordinates taken through `toOuter`;
// nothing when it shows nothing or its extent is unknown.
std::optional<Box> instanceBounds(const Movie& movie, const Instance& instance, const Matrix& toOuter);

}
