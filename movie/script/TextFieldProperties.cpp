/*
 * Defines the TextField prototype's native accessors as one table of property name, getter and
 * setter. Every getter and setter finds its field through fieldOf or fieldObjectOf, and gives an
 * empty value without touching anything when that lookup gives null. Templates over member
 * pointers cover plain flags, 24-bit colours and the values only scripts read, which are kept on
 * the TextFieldObject. Text, length and measure getters first refresh the field from its bound
 * variable through shownField. Measures and scroll setters lay the text out and charge the
 * machine's budget for it. defineTextFieldAccessors puts the whole table on a prototype.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include "movie/display/EditText.h"
#include "movie/display/HtmlText.h"
#include "movie/display/Playhead.h"
#include "movie/display/TextMetrics.h"
#include "movie/script/DisplayFilters.h"
#include "movie/script/Machine.h"
#include "movie/script/MovieHost.h"
#include "movie/script/NativeAccessors.h"
#include "movie/script/StyleSheetObject.h"
#include "movie/script/Text.h"
#include "movie/script/TextFieldLibrary.h"
#include "movie/script/TextFieldObject.h"

namespace movie::script {

namespace {

MovieHost& hostOf(Call& call)
{
    // This assumes the machine's host is always a MovieHost.
    return static_cast<MovieHost&>(call.machine.host());
}

template <bool EditText::*member>
Value getFlag(Call& call)
{
    const EditText* field = fieldOf(call);
    return field ? Value(field->*member) : Value();
}

template <bool EditText::*member>
Value setFlag(Call& call)
{
    if (EditText* field = fieldOf(call))
        field->*member = call.machine.toBoolean(call.arg(0));
    return {};
}

template <std::uint32_t EditText::*member>
Value getColor(Call& call)
{
    const EditText* field = fieldOf(call);
    return field ? Value(static_cast<double>(field->*member)) : Value();
}

template <std::uint32_t EditText::*member>
Value setColor(Call& call)
{
    // toUint32 runs first so negatives wrap, then the mask drops everything above the low 24 bits:
    // -1 becomes 0xFFFFFF, and 0x12345678 becomes 0x345678.
    if (EditText* field = fieldOf(call))
        field->*member = toUint32(call.machine.toNumber(call.arg(0))) & 0xFFFFFF;
    return {};
}

// The field's own values that only scripts read, kept on its object.
template <Value TextFieldObject::*member>
Value getKept(Call& call)
{
    TextFieldObject* object = fieldObjectOf(call);
    return object ? object->*member : Value();
}

template <Value TextFieldObject::*member>
Value setKept(Call& call)
{
    if (TextFieldObject* object = fieldObjectOf(call))
        object->*member = call.arg(0);
    return {};
}

template <Value TextFieldObject::*member>
Value setKeptNumber(Call& call)
{
    // The value is stored as a number, so sharpness set to "3" reads back as 3, and a non-number
    // string reads back as NaN.
    if (TextFieldObject* object = fieldObjectOf(call))
        object->*member = call.machine.toNumber(call.arg(0));
    return {};
}

// Unlike a clip's, a field's is unsigned: -1 reads back as 4294967295.
Value setTabIndex(Call& call)
{
    if (TextFieldObject* object = fieldObjectOf(call)) {
        const Value index = call.arg(0);
        // Null and undefined clear the index rather than wrapping.
        object->tabIndex = index.isNullish() ? Value() : Value(static_cast<double>(toUint32(call.machine.toNumber(index))));
    }
    return {};
}

// Only an object (not a clip) is a style sheet; anything else takes it away.
Value setStyleSheet(Call& call)
{
    TextFieldObject* object = fieldObjectOf(call);
    if (!object)
        return {};
    const Object* sheet = call.arg(0).asObject();
    // A clip is refused even though it is an object, and any non-object clears the sheet.
    object->styleSheet = sheet && sheet->kind() != ObjectKind::Clip ? call.arg(0) : Value();
    return {};
}

// The field shows its variable's value before scripts read what it shows.
EditText* shownField(Call& call)
{
    // object->parent() can be dereferenced because a non-null field() means the parent was found
    // holding it. showVariable copies the variable's current value into the field, so the getter
    // sees what the variable holds now.
    TextFieldObject* object = fieldObjectOf(call);
    EditText* field = object ? object->field() : nullptr;
    if (field && !field->variable.empty())
        hostOf(call).textFields().showVariable(*object->parent(), *field);
    return field;
}

Value getText(Call& call)
{
    const EditText* field = shownField(call);
    return field ? scriptText(call, field->text()) : Value();
}

Value setText(Call& call)
{
    // Unlike the text getters, this does not refresh from the variable first. textChanged follows
    // every new text.
    EditText* field = fieldOf(call);
    if (!field)
        return {};
    field->setText(fieldText(call, call.arg(0)));
    textChanged(call);
    return {};
}

Value getHtmlText(Call& call)
{
    const EditText* field = shownField(call);
    if (!field)
        return {};
    // With html off, the plain text is returned with no markup.
    return scriptText(call, field->html ? toHtml(*field) : field->text());
}

Value setHtmlText(Call& call)
{
    TextFieldObject* object = fieldObjectOf(call);
    EditText* field = object ? object->field() : nullptr;
    if (!field)
        return {};
    const std::u16string units = toUnits(call.machine.toStdString(call.arg(0)));
    // With html on, the markup is parsed with the field's multiline and condenseWhite settings and
    // the styles of its style sheet. With html off, the same string is stored as literal text,
    // tags and all.
    if (field->html)
        setHtml(*field, units,
                {.multiline = field->multiline,
                 .condenseWhite = field->condenseWhite,
                 .version = call.machine.version(),
                 .styleOf = sheetStyles(call.machine, object->styleSheet)});
    else
        field->setText(units);
    textChanged(call);
    return {};
}

Value getLength(Call& call)
{
    const EditText* field = shownField(call);
    // Counts the code units of the text after the variable refresh, not the characters of the
    // markup.
    return field ? Value(static_cast<double>(field->text().size())) : Value();
}

Value getMaxChars(Call& call)
{
    const EditText* field = fieldOf(call);
    if (!field)
        return {};
    // A limit of 0 means no limit and reads as null; the setter turns any negative into 0.
    return field->maxChars > 0 ? Value(field->maxChars) : Value::null();
}

Value setMaxChars(Call& call)
{
    if (EditText* field = fieldOf(call))
        field->maxChars = std::max(0, call.machine.toInt32(call.arg(0)));
    return {};
}

Value getRestrict(Call& call)
{
    const EditText* field = fieldOf(call);
    if (!field)
        return {};
    return field->restrict ? Value(call.machine.string(*field->restrict)) : Value::null();
}

// An empty text restricts nothing, as null does.
Value setRestrict(Call& call)
{
    EditText* field = fieldOf(call);
    if (!field)
        return {};
    // Null, undefined and an empty string all clear the restriction, as the optional then holds
    // nothing.
    std::string pattern = call.arg(0).isNullish() ? std::string() : call.machine.toStdString(call.arg(0));
    field->restrict = pattern.empty() ? std::nullopt : std::optional(std::move(pattern));
    return {};
}

Value getVariable(Call& call)
{
    const EditText* field = fieldOf(call);
    if (!field)
        return {};
    return field->variable.empty() ? Value::null() : Value(call.machine.string(field->variable));
}

// Clearing shownValue makes the next showVariable rewrite the text even if the variable still
// holds the last value shown. An empty name stops here, leaving the text as it was.
Value setVariable(Call& call)
{
    TextFieldObject* object = fieldObjectOf(call);
    EditText* field = object ? object->field() : nullptr;
    if (!field)
        return {};
    const Value value = call.arg(0);
    field->variable = value.isNullish() ? std::string() : call.machine.toStdString(value);
    field->shownValue.reset();
    if (field->variable.empty())
        return {};
    // A variable that does not exist yet takes the text the field started with.
    field->setText(field->initialText);
    auto& fields = hostOf(call).textFields();
    const auto parent = object->parent();
    // bind needs the field's shared pointer, and the only place to get it from a raw pointer is
    // the parent's display list.
    for (const auto& [depth, instance] : parent->displayList())
        if (instance.field.get() == field)
            fields.bind(*parent, instance.field);
    // Binding mode reads the variable even when its holder is not a clip and even when the value
    // matches the last one shown.
    fields.showVariable(*parent, *field, TextFields::Binding::Binding);
    return {};
}

Value getType(Call& call)
{
    const EditText* field = fieldOf(call);
    return field ? Value(call.machine.atom(field->editable ? "input" : "dynamic")) : Value();
}

Value setType(Call& call)
{
    EditText* field = fieldOf(call);
    if (!field)
        return {};
    const std::string type = call.machine.toStdString(call.arg(0));
    // Only "input" and "dynamic", in any ASCII case, change the field; any other text leaves it as
    // it was.
    if (sameAsciiText(type, "input"))
        field->editable = true;
    else if (sameAsciiText(type, "dynamic"))
        field->editable = false;
    return {};
}

// getAutoSize dereferences the search result, so every AutoSize value must appear in this table.
constexpr std::array<std::pair<const char*, AutoSize>, 4> kAutoSizes{{
    {"none", AutoSize::None},
    {"left", AutoSize::Left},
    {"center", AutoSize::Center},
    {"right", AutoSize::Right},
}};

Value getAutoSize(Call& call)
{
    const EditText* field = fieldOf(call);
    if (!field)
        return {};
    const auto found = std::find_if(kAutoSizes.begin(), kAutoSizes.end(),
                                    [&](const auto& entry) { return entry.second == field->autoSize; });
    return call.machine.atom(found->first);
}

// true is "left"; what is not a name of a mode is "none".
Value setAutoSize(Call& call)
{
    EditText* field = fieldOf(call);
    if (!field)
        return {};
    const Value value = call.arg(0);
    AutoSize size = AutoSize::None;
    // Booleans are checked before conversion to a string. Otherwise "true" as a string would be no
    // mode and would give None, where true gives Left.
    if (value.isBoolean()) {
        size = value.boolean() ? AutoSize::Left : AutoSize::None;
    } else {
        const std::string name = call.machine.toStdString(value);
        for (const auto& [known, mode] : kAutoSizes)
            if (sameAsciiText(name, known))
                size = mode;
    }
    field->autoSize = size;
    // The box is refitted at once, so switching to Left, Center or Right resizes and moves the
    // field immediately.
    fieldObjectOf(call)->fitToText();
    return {};
}

Value getTextColor(Call& call)
{
    const EditText* field = fieldOf(call);
    // Reads the colour that new text will get, or 0 when none is set.
    return field ? Value(static_cast<double>(field->newFormat.color.value_or(0))) : Value();
}

Value setTextColor(Call& call)
{
    EditText* field = fieldOf(call);
    if (!field)
        return {};
    // A format with only a colour is laid over the whole existing text and over the format for new
    // text, so typed text takes the colour too.
    TextFormat color;
    color.color = toUint32(call.machine.toNumber(call.arg(0))) & 0xFFFFFF;
    field->applyFormat(0, field->text().size(), color);
    field->newFormat.apply(color);
    return {};
}

Value getAntiAliasType(Call& call)
{
    const EditText* field = fieldOf(call);
    return field ? Value(call.machine.atom(field->advancedAntiAlias ? "advanced" : "normal")) : Value();
}

Value setAntiAliasType(Call& call)
{
    EditText* field = fieldOf(call);
    if (!field)
        return {};
    const std::string type = call.machine.toStdString(call.arg(0));
    if (sameAsciiText(type, "advanced"))
        field->advancedAntiAlias = true;
    else if (sameAsciiText(type, "normal"))
        field->advancedAntiAlias = false;
    return {};
}

Value getGridFitType(Call& call)
{
    TextFieldObject* object = fieldObjectOf(call);
    return object ? Value(call.machine.string(object->gridFitType)) : Value();
}

Value setGridFitType(Call& call)
{
    TextFieldObject* object = fieldObjectOf(call);
    if (!object)
        return {};
    const std::string type = call.machine.toStdString(call.arg(0));
    for (const char* known : {"none", "pixel", "subpixel"})
        if (sameAsciiText(type, known))
            object->gridFitType = known;
    return {};
}

// The text laid out, at a cost to the frame's budget that grows with its length.
TextMeasure measured(Call& call, const EditText& field)
{
    // The charge uses integer division: a text of 100 units costs 6, and any text under 16 units
    // costs nothing.
    call.machine.charge(field.text().size() / 16);
    return measureText(hostOf(call).movie(), field, call.machine.version());
}

template <double TextMeasure::*member>
Value getMeasure(Call& call)
{
    // shownField makes the measure reflect the bound variable's current value.
    const EditText* field = shownField(call);
    return field ? Value(measured(call, *field).*member) : Value();
}

Value getScroll(Call& call)
{
    const EditText* field = fieldOf(call);
    return field ? Value(field->scroll) : Value();
}

Value setScroll(Call& call)
{
    EditText* field = fieldOf(call);
    if (!field)
        return {};
    const double wanted = call.machine.toNumber(call.arg(0));
    // NaN and infinities are ignored before any layout is charged.
    if (!std::isfinite(wanted))
        return {};
    const double last = measured(call, *field).maxScroll;
    // The platform counts lines from 0 in 32 bits: one below the lowest number wraps to the highest.
    const auto index = static_cast<std::int32_t>(static_cast<std::uint32_t>(call.machine.toInt32(call.arg(0))) - 1u);
    // Scroll is 1-based and stored from the clamped 0-based index. With maxScroll 10, 3 stays 3,
    // 50 becomes 10, and 0 becomes index -1 and so 1.
    field->scroll = static_cast<int>(std::clamp<double>(index, 0, last - 1)) + 1;
    return {};
}

Value getHScroll(Call& call)
{
    const EditText* field = fieldOf(call);
    return field ? Value(field->hscroll) : Value();
}

Value setHScroll(Call& call)
{
    EditText* field = fieldOf(call);
    if (!field)
        return {};
    // A 32-bit integer first: what wraps to below zero scrolls back to the start.
    const double wanted = call.machine.toInt32(call.arg(0));
    const double last = measured(call, *field).maxHScroll;
    // 4294967295 turns into -1 and so scrolls to 0; 5 with a maximum of 3 becomes 3.
    field->hscroll = static_cast<int>(std::clamp(wanted, 0.0, last));
    return {};
}

Value readOnly(Call&)
{
    // This serves as the setter of measured and counted properties, so assigning to them does
    // nothing.
    return {};
}

// The last five entries carry OnlyVersion8; all the others are defined for every version.
const NativeAccessor kAccessors[] = {
    {"styleSheet", getKept<&TextFieldObject::styleSheet>, setStyleSheet},
    {"mouseWheelEnabled", getFlag<&EditText::mouseWheelEnabled>, setFlag<&EditText::mouseWheelEnabled>},
    {"condenseWhite", getFlag<&EditText::condenseWhite>, setFlag<&EditText::condenseWhite>},
    {"restrict", getRestrict, setRestrict},
    {"textHeight", getMeasure<&TextMeasure::height>, readOnly},
    {"textWidth", getMeasure<&TextMeasure::width>, readOnly},
    {"bottomScroll", getMeasure<&TextMeasure::bottomScroll>, readOnly},
    {"length", getLength, readOnly},
    {"selectable", getFlag<&EditText::selectable>, setFlag<&EditText::selectable>},
    {"multiline", getFlag<&EditText::multiline>, setFlag<&EditText::multiline>},
    {"password", getFlag<&EditText::password>, setFlag<&EditText::password>},
    {"wordWrap", getFlag<&EditText::wordWrap>, setFlag<&EditText::wordWrap>},
    {"background", getFlag<&EditText::background>, setFlag<&EditText::background>},
    {"border", getFlag<&EditText::border>, setFlag<&EditText::border>},
    {"html", getFlag<&EditText::html>, setFlag<&EditText::html>},
    {"embedFonts", getFlag<&EditText::embedFonts>, setFlag<&EditText::embedFonts>},
    {"maxChars", getMaxChars, setMaxChars},
    {"maxhscroll", getMeasure<&TextMeasure::maxHScroll>, readOnly},
    {"hscroll", getHScroll, setHScroll},
    {"variable", getVariable, setVariable},
    {"htmlText", getHtmlText, setHtmlText},
    {"type", getType, setType},
    {"text", getText, setText},
    {"autoSize", getAutoSize, setAutoSize},
    {"tabIndex", getKept<&TextFieldObject::tabIndex>, setTabIndex},
    {"textColor", getTextColor, setTextColor},
    {"backgroundColor", getColor<&EditText::backgroundColor>, setColor<&EditText::backgroundColor>},
    {"borderColor", getColor<&EditText::borderColor>, setColor<&EditText::borderColor>},
    {"maxscroll", getMeasure<&TextMeasure::maxScroll>, readOnly},
    {"scroll", getScroll, setScroll},
    {"filters", getDisplayFilters, setDisplayFilters, OnlyVersion8},
    {"sharpness", getKept<&TextFieldObject::sharpness>, setKeptNumber<&TextFieldObject::sharpness>, OnlyVersion8},
    {"thickness", getKept<&TextFieldObject::thickness>, setKeptNumber<&TextFieldObject::thickness>, OnlyVersion8},
    {"antiAliasType", getAntiAliasType, setAntiAliasType, OnlyVersion8},
    {"gridFitType", getGridFitType, setGridFitType, OnlyVersion8},
};

}

void defineTextFieldAccessors(Machine& machine, Object* prototype)
{
    // The same table is used for every prototype this is called on.
    defineAccessors(machine, prototype, kAccessors);
}

}
