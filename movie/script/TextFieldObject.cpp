/*
 * Exposes a text field on a clip's display list to scripts, turning display properties such as _x,
 * _xscale, _alpha and _name into reads and writes of the field's display-list entry.
 * TextFieldObject holds only weak references to the parent clip and the field, and finds the entry
 * again on each call by scanning the parent's list. Once the field leaves that list, every
 * accessor gets null and the virtual getter and setter return false. Geometry converts between
 * pixels and twips (20 per pixel) and splits the matrix into scale and rotation. Scaling or
 * turning a field then moves its translation back so the field's corner stays where it was.
 */
#include "movie/script/TextFieldObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "movie/display/Bounds.h"
#include "movie/display/EditText.h"
#include "movie/display/Playhead.h"
#include "movie/display/TextMetrics.h"
#include "movie/script/DisplayProperties.h"
#include "movie/script/MovieHost.h"
#include "movie/script/Text.h"

namespace movie::script {

namespace {

// As for clips: far beyond any stage, small enough for the rasteriser.
constexpr double kMaxTwips = 1 << 28;
// Scale factors are clamped to 65536 times either way, so _xscale beyond 6553600 percent stores
// that limit.
constexpr double kMaxScale = 1 << 16;

// The field's box in its parent's twips.
Box boxOf(const EditText& field, const Matrix& m)
{
    // Maps all four corners through the matrix and keeps the enclosing upright box, so a turned
    // field reports its bounding size: a 2000 by 400 twip box turned 90 degrees measures 400 wide
    // and 2000 tall.
    const Rect& r = field.bounds;
    const Point corners[] = {
        m.apply({static_cast<double>(r.xMin), static_cast<double>(r.yMin)}),
        m.apply({static_cast<double>(r.xMax), static_cast<double>(r.yMin)}),
        m.apply({static_cast<double>(r.xMin), static_cast<double>(r.yMax)}),
        m.apply({static_cast<double>(r.xMax), static_cast<double>(r.yMax)}),
    };
    // Seeding with the first corner lets include only grow the box; taking that corner in again in
    // the loop changes nothing.
    Box box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Point& p : corners)
        box.include({p.x, p.y, p.x, p.y});
    // The platform keeps a field's box in whole twips.
    return {std::round(box.xMin), std::round(box.yMin), std::round(box.xMax), std::round(box.yMax)};
}

// A field from the file is where its box's corner is: the platform moves the corner into the
// field's matrix, so scaling and turning the field keep it in place. A script's field is where
// its matrix puts it.
Point corner(const EditText& field, const Instance& instance)
{
    const Matrix& m = instance.matrix;
    // A field with character id 0 is treated as a script's field, whose corner is its translation
    // alone.
    if (instance.characterId == 0)
        return {m.tx, m.ty};
    return m.apply({static_cast<double>(field.bounds.xMin), static_cast<double>(field.bounds.yMin)});
}

// Positions and sizes come back in pixels, scales in percent and rotation in degrees from the
// matrix's x axis. Any other property gives an empty value.
Value geometry(const EditText& field, const Instance& instance, DisplayProperty property)
{
    const Matrix& m = instance.matrix;
    switch (property) {
    case DisplayProperty::X: return corner(field, instance).x / 20;
    case DisplayProperty::Y: return corner(field, instance).y / 20;
    case DisplayProperty::XScale: return Decomposed(m).xScale * 100;
    case DisplayProperty::YScale: return Decomposed(m).yScale * 100;
    case DisplayProperty::Rotation: return Decomposed(m).xRotation * 180 / std::numbers::pi;
    case DisplayProperty::Width: {
        const Box box = boxOf(field, m);
        return (box.xMax - box.xMin) / 20;
    }
    case DisplayProperty::Height: {
        const Box box = boxOf(field, m);
        return (box.yMax - box.yMin) / 20;
    }
    default: return {};
    }
}

// A field's width and height set its box in its own pixels, whatever its scale.
void resize(EditText& field, bool width, double pixels)
{
    // A negative size is ignored. The size in twips is clamped and then cut to a whole number by
    // the cast, and only the far edges move. For example, 10.57 pixels gives 211.4, so xMax
    // becomes xMin plus 211.
    if (pixels < 0)
        return;
    const double twips = std::clamp(pixels * 20, 0.0, kMaxTwips);
    if (width)
        field.bounds.xMax = field.bounds.xMin + static_cast<std::int32_t>(twips);
    else
        field.bounds.yMax = field.bounds.yMin + static_cast<std::int32_t>(twips);
}

void setGeometry(EditText& field, Instance& instance, DisplayProperty property, double value)
{
    Matrix& m = instance.matrix;
    Decomposed parts(m);
    const Point before = corner(field, instance);
    switch (property) {
    // Positions are whole twips, the fraction cut off.
    case DisplayProperty::X: m.tx += std::trunc(std::clamp(value * 20, -kMaxTwips, kMaxTwips)) - before.x; return;
    case DisplayProperty::Y: m.ty += std::trunc(std::clamp(value * 20, -kMaxTwips, kMaxTwips)) - before.y; return;
    case DisplayProperty::Width:
    case DisplayProperty::Height: resize(field, property == DisplayProperty::Width, value); return;
    case DisplayProperty::XScale: parts.xScale = std::clamp(value / 100, -kMaxScale, kMaxScale); break;
    case DisplayProperty::YScale: parts.yScale = std::clamp(value / 100, -kMaxScale, kMaxScale); break;
    case DisplayProperty::Rotation: {
        // fmod keeps the angle within one turn either way; 450 becomes 90. The difference from the
        // current x rotation is added to both axes, so any skew between them survives the turn.
        const double turn = std::fmod(value, 360) * std::numbers::pi / 180 - parts.xRotation;
        parts.xRotation += turn;
        parts.yRotation += turn;
        break;
    }
    default: return;
    }
    parts.applyTo(m);
    const Point after = corner(field, instance);
    // Shifting by the corner's displacement keeps the field in place under a rotation or scale
    // about the origin.
    m.tx += before.x - after.x;
    m.ty += before.y - after.y;
}

// Follows the machine's case rule, comparing ASCII without case when it is not case sensitive. The
// name must not be null.
bool named(const Machine& machine, const String* name, std::string_view text)
{
    return machine.caseSensitive() ? name->view() == text : sameAsciiText(name->view(), text);
}

}

TextFieldObject::TextFieldObject(Object* proto, MovieHost& host, const std::shared_ptr<Playhead>& parent,
                                 const std::shared_ptr<EditText>& field)
    : Object(proto, ObjectKind::TextField), host_(host), parent_(parent), field_(field)
{
}

EditText* TextFieldObject::field() const
{
    // A field that is still alive but no longer on its parent's list gives null here, as
    // instance() does.
    return instance() ? field_.lock().get() : nullptr;
}

Instance* TextFieldObject::instance() const
{
    // Both weak references are locked together, so the parent and the field stay alive while the
    // list is searched, and entries are matched by the shared pointer, not by name.
    const auto parent = parent_.lock();
    const auto field = field_.lock();
    if (!parent || !field)
        return nullptr;
    for (const auto& [depth, entry] : parent->displayList())
        if (entry.field == field)
            return parent->instanceAt(depth);
    return nullptr;
}

std::optional<int> TextFieldObject::depth() const
{
    const auto parent = parent_.lock();
    const auto field = field_.lock();
    if (!parent || !field)
        return std::nullopt;
    for (const auto& [depth, entry] : parent->displayList())
        if (entry.field == field)
            return depth;
    return std::nullopt;
}

// The shift from movie::fitToText is along the field's own x axis, so it is scaled and turned by
// the matrix's first column. With a = 2 and b = 0, a shift of 10 adds 20 twips to tx.
void TextFieldObject::fitToText()
{
    Instance* entry = instance();
    EditText* text = field();
    if (!entry || !text)
        return;
    const double shift = movie::fitToText(host_.movie(), *text, host_.machine().version());
    entry->matrix.tx += entry->matrix.a * shift;
    entry->matrix.ty += entry->matrix.b * shift;
}

// Returns false when the field is gone or the name is neither _parent nor a display property.
// _parent is matched by the case rule before the display-property table is consulted.
bool TextFieldObject::getVirtual(Machine& machine, const String* name, Value& out)
{
    Instance* entry = instance();
    EditText* text = field();
    if (!entry || !text)
        return false;
    if (named(machine, name, "_parent")) {
        out = host_.objectOf(*parent());
        return true;
    }
    const auto property = displayPropertyByName(name->view());
    if (!property)
        return false;
    if (isGeometry(*property)) {
        out = geometry(*text, *entry, *property);
        return true;
    }
    switch (*property) {
    // A mulA of 256 is full opacity, so 128 reads as 50.
    case DisplayProperty::Alpha: out = entry->colorTransform.mulA * 100.0 / 256; return true;
    case DisplayProperty::Visible: out = entry->visible; return true;
    case DisplayProperty::FocusRect: out = focusRectOf(host_, entry); return true;
    case DisplayProperty::Name: out = machine.string(entry->name); return true;
    case DisplayProperty::Target:
        out = machine.string(host_.targetPath(this, true));
        return true;
    // Any other display property is read from the parent clip, since the field has no value of its
    // own for it.
    default: out = getDisplayProperty(host_, *parent(), *property); return true;
    }
}

// Visible, focus rect and name are stored directly. Any other known display property that is
// neither alpha nor geometry is accepted and ignored, and values that turn into NaN or infinity
// are dropped without error.
bool TextFieldObject::setVirtual(Machine& machine, const String* name, const Value& value)
{
    Instance* entry = instance();
    EditText* text = field();
    const auto property = displayPropertyByName(name->view());
    if (!entry || !text || !property)
        return false;
    switch (*property) {
    case DisplayProperty::Visible:
        entry->visible = machine.toBoolean(value);
        // A hidden field loses the focus at once, as a hidden clip does.
        host_.selection().forgetHidden(host_);
        return true;
    case DisplayProperty::FocusRect: setFocusRectOf(host_, entry, value); return true;
    case DisplayProperty::Name: entry->name = machine.toStdString(value); return true;
    default: break;
    }
    if (*property != DisplayProperty::Alpha && !isGeometry(*property))
        return true;
    const double number = machine.toNumber(value);
    if (!std::isfinite(number))
        return true;
    if (*property == DisplayProperty::Alpha)
        entry->colorTransform.mulA = static_cast<std::int32_t>(std::clamp(number, -1e5, 1e5) * 256 / 100);
    else
        setGeometry(*text, *entry, *property, number);
    // The entry is marked as scripted only after alpha or geometry has actually been changed.
    entry->scripted = true;
    return true;
}

void TextFieldObject::trace(Tracer& tracer) const
{
    // Only the four Value members are marked; gridFitType and selection hold no script values.
    Object::trace(tracer);
    styleSheet.trace(tracer);
    tabIndex.trace(tracer);
    sharpness.trace(tracer);
    thickness.trace(tracer);
}

TextFieldObject* asTextField(const Value& value)
{
    Object* object = value.asObject();
    // The kind is checked before the static cast, so other objects give null.
    return object && object->kind() == ObjectKind::TextField ? static_cast<TextFieldObject*>(object) : nullptr;
}

}
