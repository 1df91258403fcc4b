#include "movie/script/TabOrder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "movie/display/Bounds.h"
#include "movie/display/EditText.h"
#include "movie/display/FocusedButton.h"
#include "movie/display/Playhead.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/MovieHost.h"
#include "movie/script/NativeAccessors.h"
#include "movie/script/TextFieldObject.h"
#include "movie/script/TextFields.h"

namespace movie::script {

namespace {

// The handlers that make a clip act as a button.
constexpr const char* kButtonHandlers[] = {
    "onDragOut", "onDragOver", "onPress", "onRelease", "onReleaseOutside", "onRollOut", "onRollOver",
};

bool actsAsButton(Machine& machine, Object* clip)
{
    return std::any_of(std::begin(kButtonHandlers), std::end(kButtonHandlers),
                       [&](const char* name) { return machine.hasProperty(clip, machine.atom(name)); });
}

struct TabStop {
    Object* object = nullptr;
    Point corner;
    // -1 stands for none, as scripts cannot tell it from unset.
    std::int32_t index = -1;
};

// In whole twips, as the platform keeps boxes: stops a scale's rounding puts a hair apart
// share a corner.
Point cornerOnStage(MovieHost& host, const Playhead& clip)
{
    const Matrix toRoot = clipToRoot(clip);
    const auto box = contentBounds(host.movie(), clip, toRoot);
    const Point corner = box ? Point{box->xMin, box->yMin} : toRoot.apply({0, 0});
    return {std::round(corner.x), std::round(corner.y)};
}

Point fieldCornerOnStage(const Playhead& parent, const Instance& instance)
{
    const Matrix toRoot = clipToRoot(parent) * instance.matrix;
    const Rect& box = instance.field->bounds;
    const Point corners[] = {toRoot.apply({double(box.xMin), double(box.yMin)}),
                             toRoot.apply({double(box.xMax), double(box.yMin)}),
                             toRoot.apply({double(box.xMin), double(box.yMax)}),
                             toRoot.apply({double(box.xMax), double(box.yMax)})};
    Point corner = corners[0];
    for (const Point& at : corners)
        corner = {std::min(corner.x, at.x), std::min(corner.y, at.y)};
    return {std::round(corner.x), std::round(corner.y)};
}

// Where a stop's box starts on the stage, while it is there.
std::optional<Point> cornerOf(MovieHost& host, Object* object)
{
    if (const TextFieldObject* field = asTextField(object)) {
        const auto parent = field->parent();
        const Instance* instance = field->instance();
        if (!parent || !instance || !instance->field)
            return std::nullopt;
        return fieldCornerOnStage(*parent, *instance);
    }
    const auto clip = ownClipOnStage(object);
    return clip ? std::optional(cornerOnStage(host, *clip)) : std::nullopt;
}

bool before(const Point& a, const Point& b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

class TabStops {
public:
    explicit TabStops(MovieHost& host) : host_(host), machine_(host.machine()) {}

    // The stops of the whole movie, none when the root's tabChildren is false.
    void collectAll(Playhead& root)
    {
        if (tabsInside(host_.objectOf(root)))
            collect(root, 0);
    }

    void collect(Playhead& parent, int nesting)
    {
        if (nesting >= kMaxNesting)
            return;
        // Reading a property may run a script that changes the list: walk a copy.
        std::vector<Child> children;
        for (const auto& [depth, instance] : parent.displayList())
            if ((instance.sprite || instance.field) && !instance.leaving && instance.visible)
                children.push_back({instance.sprite ? instance.sprite.shared() : nullptr, instance.field,
                                    isButton(instance)});
        for (const auto& [clip, field, button] : children) {
            if (field) {
                takeField(parent, field);
                continue;
            }
            if (!clip->active())
                continue;
            Object* object = host_.displayObjectOf(*clip);
            // Before version 6 a button is no object: the clip of its instance stands for it.
            if (button && (!object || object->kind() != ObjectKind::Button))
                object = host_.objectOf(*clip);
            if (const std::int32_t index = indexOf(object); isStop(object, button, index))
                stops.push_back({object, cornerOnStage(host_, *clip), index});
            if (!button && tabsInside(object))
                collect(*clip, nesting + 1);
        }
    }

    std::vector<TabStop> stops;

private:
    struct Child {
        std::shared_ptr<Playhead> clip;
        std::shared_ptr<EditText> field;
        bool button = false;
    };

    // Only input fields are stops, unless tabEnabled says otherwise.
    void takeField(Playhead& parent, const std::shared_ptr<EditText>& field)
    {
        if (!field->editable)
            return;
        TextFieldObject* object = host_.textFields().objectOf(parent, field);
        const Value enabled = machine_.get(object, "tabEnabled");
        const bool stop = enabled.isUndefined() || machine_.toBoolean(enabled);
        const auto corner = cornerOf(host_, object);
        if (stop && corner)
            stops.push_back({object, *corner, indexOf(object)});
    }

    bool isButton(const Instance& instance) const
    {
        return std::get_if<ButtonDefinition>(host_.movie().character(instance.characterId)) != nullptr;
    }

    bool isStop(Object* object, bool button, std::int32_t index)
    {
        const Value enabled = machine_.get(object, "tabEnabled");
        if (!enabled.isUndefined())
            return machine_.toBoolean(enabled);
        // A tabIndex alone puts a clip in the order.
        return button || index != -1 || actsAsButton(machine_, object);
    }

    bool tabsInside(Object* clip)
    {
        const Value children = machine_.get(clip, "tabChildren");
        return children.isUndefined() || machine_.toBoolean(children);
    }

    std::int32_t indexOf(Object* object)
    {
        const Value index = machine_.get(object, "tabIndex");
        return index.isNullish() ? -1 : machine_.toInt32(index);
    }

    MovieHost& host_;
    Machine& machine_;
};

Object* byIndex(std::vector<TabStop>& stops, Object* current, bool backwards)
{
    std::erase_if(stops, [](const TabStop& stop) { return stop.index == -1; });
    std::stable_sort(stops.begin(), stops.end(), [](const TabStop& a, const TabStop& b) { return a.index < b.index; });
    const auto at = std::find_if(stops.begin(), stops.end(), [&](const TabStop& stop) { return stop.object == current; });
    const auto count = static_cast<std::ptrdiff_t>(stops.size());
    if (at == stops.end())
        return backwards ? stops.back().object : stops.front().object;
    const std::ptrdiff_t step = backwards ? count - 1 : 1;
    return stops[static_cast<std::size_t>((at - stops.begin() + step) % count)].object;
}

// The first stop of the display at the corner of `stop`.
Object* firstAt(const std::vector<TabStop>& stops, const TabStop& stop)
{
    return std::find_if(stops.begin(), stops.end(), [&](const TabStop& other) {
               return !before(other.corner, stop.corner) && !before(stop.corner, other.corner);
           })->object;
}

Object* byPosition(std::vector<TabStop>& stops, MovieHost& host, Object* current, bool backwards)
{
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return before(a.corner, b.corner); });
    const auto corner = cornerOf(host, current);
    if (!corner)
        return backwards ? firstAt(stops, stops.back()) : stops.front().object;
    const Point from = *corner;
    if (!backwards) {
        const auto next = std::find_if(stops.begin(), stops.end(),
                                       [&](const TabStop& stop) { return before(from, stop.corner); });
        return next == stops.end() ? stops.front().object : next->object;
    }
    const auto previous = std::find_if(stops.rbegin(), stops.rend(),
                                       [&](const TabStop& stop) { return before(stop.corner, from); });
    return firstAt(stops, previous == stops.rend() ? stops.back() : *previous);
}

}

std::shared_ptr<Playhead> ownClipOnStage(Object* object)
{
    if (object && object->kind() == ObjectKind::Button)
        return static_cast<ButtonObject*>(object)->playhead();
    if (object && object->kind() == ObjectKind::Clip)
        return static_cast<ClipObject*>(object)->current();
    return nullptr;
}

std::optional<std::int32_t> tabIndexFrom(Machine& machine, const Value& value)
{
    if (value.isNullish())
        return std::nullopt;
    return roundToInt32(machine.toNumber(value));
}

Value tabIndexValue(std::optional<std::int32_t> index)
{
    return index ? Value(*index) : Value();
}

bool focusOnStage(Object* object)
{
    if (const TextFieldObject* field = asTextField(object))
        return field->field() != nullptr;
    return ownClipOnStage(object) != nullptr;
}

std::shared_ptr<Playhead> clipHoldingFocus(MovieHost& host, Object* object)
{
    if (const TextFieldObject* field = asTextField(object))
        return field->field() ? field->parent() : nullptr;
    return host.clipOf(object);
}

bool canTakeFocus(MovieHost& host, Object* object)
{
    if (asTextField(object))
        return focusOnStage(object);
    const auto clip = ownClipOnStage(object);
    if (!clip || !clip->parent())
        return false;
    if (buttonShowing(host.movie(), *clip))
        return true;
    Machine& machine = host.machine();
    return machine.toBoolean(machine.get(object, "focusEnabled")) || actsAsButton(machine, object);
}

Object* nextTabStop(MovieHost& host, Object* current, bool backwards)
{
    const auto root = ownClipOnStage(host.rootOf(nullptr));
    if (!root)
        return nullptr;
    TabStops found(host);
    found.collectAll(*root);
    auto& stops = found.stops;
    const bool custom = std::any_of(stops.begin(), stops.end(), [](const TabStop& stop) { return stop.index != -1; });
    if (custom)
        return byIndex(stops, current, backwards);
    return stops.empty() ? nullptr : byPosition(stops, host, current, backwards);
}

}
