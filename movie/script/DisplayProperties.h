#pragma once

#include <cmath>
#include <optional>
#include <string_view>

#include "movie/display/Bounds.h"
#include "movie/format/Geometry.h"
#include "movie/script/Value.h"

namespace movie {
class Playhead;
struct Instance;
}

namespace movie::script {

class MovieHost;

// The numbered properties of GetProperty and SetProperty, also read by name ("_x", any case).
enum class DisplayProperty {
    X = 0,
    Y = 1,
    XScale = 2,
    YScale = 3,
    CurrentFrame = 4,
    TotalFrames = 5,
    Alpha = 6,
    Visible = 7,
    Width = 8,
    Height = 9,
    Rotation = 10,
    Target = 11,
    FramesLoaded = 12,
    Name = 13,
    DropTarget = 14,
    Url = 15,
    HighQuality = 16,
    FocusRect = 17,
    SoundBufTime = 18,
    Quality = 19,
    XMouse = 20,
    YMouse = 21,
};

std::optional<DisplayProperty> displayPropertyByIndex(double index);
std::optional<DisplayProperty> displayPropertyByName(std::string_view name);
// Position, scale, rotation and size: what a matrix holds.
bool isGeometry(DisplayProperty property);

// A matrix as scale and rotation of each axis, so either can change and the skew stays.
struct Decomposed {
    double xScale = 1;
    double yScale = 1;
    double xRotation = 0;
    double yRotation = 0;

    explicit Decomposed(const Matrix& m)
        : xScale(std::hypot(m.a, m.b)), yScale(std::hypot(m.c, m.d)), xRotation(std::atan2(m.b, m.a)),
          yRotation(std::atan2(-m.c, m.d))
    {
    }

    void applyTo(Matrix& m) const
    {
        m.a = xScale * std::cos(xRotation);
        m.b = xScale * std::sin(xRotation);
        m.c = -yScale * std::sin(yRotation);
        m.d = yScale * std::cos(yRotation);
    }
};

Value getDisplayProperty(MovieHost& host, Playhead& clip, DisplayProperty property);
// Where the clip is placed (its matrix and colours): its parent's entry for it, or a root's own
// place on the stage; null for a clip gone from its parent.
Instance* ownInstance(Playhead& clip);
// What holds the clip's own _focusrect: its parent's entry; null for a root, which has the movie's.
Instance* focusRectHolder(Playhead& clip);
// _focusrect of what `instance` placed (a clip, button or text field; null for the root). Up
// to version 5 every one reads and sets the movie's own; later each has its own, unset
// (null) until a script gives it one, which null and undefined take away again.
Value focusRectOf(MovieHost& host, const Instance* instance);
void setFocusRectOf(MovieHost& host, Instance* instance, const Value& value);
// Whether the focus on what `instance` placed shows a rectangle, which lets the keyboard click it.
bool focusRectShown(MovieHost& host, const Instance* instance);
// Geometry and colour set here stop following the timeline (Instance::scripted).
void setDisplayProperty(MovieHost& host, Playhead& clip, DisplayProperty property, const Value& value);

}
