#include "movie/display/Bounds.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "movie/display/EditText.h"
#include "movie/display/Playhead.h"

namespace movie {

namespace {

Box transformed(const Box& box, const Matrix& matrix)
{
    const Point corners[] = {
        matrix.apply({box.xMin, box.yMin}),
        matrix.apply({box.xMax, box.yMin}),
        matrix.apply({box.xMin, box.yMax}),
        matrix.apply({box.xMax, box.yMax}),
    };
    Box result{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& corner : corners)
        result.include({corner.x, corner.y, corner.x, corner.y});
    return result;
}

Box boxOf(const Rect& rect)
{
    return {static_cast<double>(rect.xMin), static_cast<double>(rect.yMin), static_cast<double>(rect.xMax),
            static_cast<double>(rect.yMax)};
}

// The box a character's definition gives it, when it has one.
std::optional<Rect> characterBounds(const Movie& movie, std::uint16_t characterId, std::uint16_t ratio)
{
    const Character* character = movie.character(characterId);
    if (!character)
        return std::nullopt;
    if (std::holds_alternative<ShapeDefinition>(*character) || std::holds_alternative<MorphShapeDefinition>(*character)) {
        const Shape* shape = movie.shape(characterId, ratio);
        return shape ? std::optional<Rect>(shape->bounds) : std::nullopt;
    }
    if (const auto* text = std::get_if<TextDefinition>(character))
        return text->bounds;
    if (const auto* field = std::get_if<EditTextDefinition>(character))
        return field->bounds;
    return std::nullopt;
}

// The box of a character that is drawn as it is (not a timeline of its own).
std::optional<Rect> ownBounds(const Movie& movie, const Instance& instance)
{
    // A text field's box is as scripts left it.
    if (instance.field)
        return instance.field->bounds;
    if (instance.bitmap)
        return instance.bitmap->bounds;
    return characterBounds(movie, instance.characterId, instance.ratio);
}

}

namespace {

// The clip's matrix to its root, and that root.
std::pair<Matrix, std::shared_ptr<const Playhead>> pathToRoot(const Playhead& clip)
{
    Matrix matrix;
    std::shared_ptr<const Playhead> at = clip.shared_from_this();
    for (auto parent = at->parent(); parent; at = parent, parent = parent->parent())
        if (const Instance* instance = parent->instanceOf(*at))
            matrix = instance->matrix * matrix;
    return {matrix, at};
}

}

Matrix clipToRoot(const Playhead& clip)
{
    return pathToRoot(clip).first;
}

Matrix clipToStage(const Playhead& clip)
{
    const auto [toRoot, root] = pathToRoot(clip);
    const Instance* placed = root->stagePlacement();
    return placed ? placed->matrix * toRoot : toRoot;
}

Matrix rootToStage(const Playhead& clip)
{
    const Instance* placed = pathToRoot(clip).second->stagePlacement();
    return placed ? placed->matrix : Matrix{};
}

void Box::include(const Box& other)
{
    xMin = std::min(xMin, other.xMin);
    yMin = std::min(yMin, other.yMin);
    xMax = std::max(xMax, other.xMax);
    yMax = std::max(yMax, other.yMax);
}

namespace {

// The box around what a timeline shows, every shape's box taken straight through its
// matrix into the timeline's twips (`toOwn` the way down so far).
std::optional<Box> ownBounds(const Movie& movie, const Playhead& timeline, const Matrix& toOwn)
{
    std::optional<Box> result;
    const auto add = [&result](const Box& box) {
        if (result)
            result->include(box);
        else
            result = box;
    };
    if (const Drawing* drawing = timeline.drawing())
        if (const auto drawn = drawing->bounds())
            add(transformed(boxOf(*drawn), toOwn));
    for (const auto& [depth, instance] : timeline.displayList()) {
        const Matrix toInstance = toOwn * instance.matrix;
        if (instance.sprite) {
            if (const auto inner = ownBounds(movie, *instance.sprite, toInstance))
                add(*inner);
        } else if (const auto rect = ownBounds(movie, instance)) {
            add(transformed(boxOf(*rect), toInstance));
        }
        for (const Underlay& under : instance.beneath)
            if (const auto rect = characterBounds(movie, under.characterId, under.ratio))
                add(transformed(boxOf(*rect), toOwn * under.matrix));
    }
    return result;
}

}

// The platform measures a clip in its own space and takes that box, not the shapes, elsewhere.
std::optional<Box> contentBounds(const Movie& movie, const Playhead& timeline, const Matrix& toOuter)
{
    // A clip shows the characters of the movie it came from, which need not be the player's.
    const auto& loaded = timeline.loadedMovie();
    auto own = ownBounds(loaded ? *loaded : movie, timeline, Matrix{});
    if (!own)
        return std::nullopt;
    own = Box{std::round(own->xMin), std::round(own->yMin), std::round(own->xMax), std::round(own->yMax)};
    return transformed(*own, toOuter);
}

std::optional<Box> timelineBounds(const Movie& movie, const Playhead& timeline, const Matrix& toOuter)
{
    const auto& loaded = timeline.loadedMovie();
    return ownBounds(loaded ? *loaded : movie, timeline, toOuter);
}

std::optional<Box> instanceBounds(const Movie& movie, const Instance& instance, const Matrix& toOuter)
{
    if (instance.sprite)
        return timelineBounds(movie, *instance.sprite, toOuter);
    if (const auto rect = ownBounds(movie, instance))
        return transformed(boxOf(*rect), toOuter);
    return std::nullopt;
}

}
