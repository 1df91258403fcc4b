#include "movie/script/TextFieldInput.h"

#include <memory>
#include <optional>

#include "movie/display/Bounds.h"
#include "movie/display/EditText.h"
#include "movie/display/Playhead.h"
#include "movie/display/TextEditing.h"
#include "movie/script/EventCalls.h"
#include "movie/script/MovieHost.h"
#include "movie/script/Text.h"
#include "movie/script/TextFieldObject.h"
#include "movie/script/TextFields.h"

namespace movie::script {

namespace {

char32_t otherCase(char32_t character)
{
    if (character >= U'a' && character <= U'z')
        return character - U'a' + U'A';
    if (character >= U'A' && character <= U'Z')
        return character - U'A' + U'a';
    return character;
}

// What restrict lets in of a typed character: itself, else an ASCII letter in the other case.
std::optional<char32_t> restricted(const EditText& field, char32_t character)
{
    if (!field.restrict)
        return character;
    const std::u32string pattern = fromUtf16(toUnits(*field.restrict));
    for (const char32_t typed : {character, otherCase(character)})
        if (restrictAllows(pattern, typed))
            return typed;
    return std::nullopt;
}

struct FieldHit {
    std::shared_ptr<Playhead> parent;
    std::shared_ptr<EditText> field;
};

// The topmost selectable field under `point` (the stage's twips) inside `clip`.
std::optional<FieldHit> fieldAt(Playhead& clip, const Matrix& toStage, Point point, int nesting)
{
    if (nesting >= kMaxNesting)
        return std::nullopt;
    const auto& list = clip.displayList();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const Instance& instance = it->second;
        if (!instance.visible || instance.leaving)
            continue;
        const Matrix toStageHere = toStage * instance.matrix;
        if (instance.sprite) {
            if (auto found = fieldAt(*instance.sprite, toStageHere, point, nesting + 1))
                return found;
            continue;
        }
        Matrix fromStage;
        if (!instance.field || !instance.field->selectable || !toStageHere.invert(fromStage))
            continue;
        const Point local = fromStage.apply(point);
        const Rect& box = instance.field->bounds;
        if (local.x >= box.xMin && local.x <= box.xMax && local.y >= box.yMin && local.y <= box.yMax)
            return FieldHit{clip.shared_from_this(), instance.field};
    }
    return std::nullopt;
}

}

void pressFieldFocus(MovieHost& host, Playhead& root)
{
    // The object is made once the walk is done: making it runs addListener, which a script may have replaced.
    if (const auto hit = fieldAt(root, clipToStage(root), host.pointer(), 0))
        host.selection().setFocus(host, host.textFields().objectOf(*hit->parent, hit->field), SelectionObject::Shown::Now);
    else if (focusedField(host))
        host.selection().setFocus(host, nullptr, SelectionObject::Shown::Now);
}

TextFieldObject* focusedField(MovieHost& host)
{
    TextFieldObject* field = asTextField(host.selection().focus());
    return field && field->field() && field->parent() ? field : nullptr;
}

bool typeIntoFocus(MovieHost& host, char32_t character)
{
    TextFieldObject* object = focusedField(host);
    if (!object)
        return false;
    EditText& field = *object->field();
    // Control characters are heard as their keys instead.
    if (character < 0x20 || character == 0x7F)
        return true;
    const auto allowed = restricted(field, character);
    if (allowed && typeCharacter(field, object->selection, *allowed))
        userChanged(host, *object);
    return true;
}

bool editFocus(MovieHost& host, EditKey key)
{
    TextFieldObject* object = focusedField(host);
    if (!object)
        return false;
    if (applyEditKey(*object->field(), object->selection, key))
        userChanged(host, *object);
    return true;
}

void userChanged(MovieHost& host, TextFieldObject& object)
{
    host.textFields().storeVariable(*object.parent(), *object.field());
    // The variable's setter may have taken the field away.
    if (!object.field())
        return;
    object.fitToText();
    const Value self(&object);
    broadcastEvent(host.machine(), &object, "onChanged", std::span(&self, 1));
}

}
