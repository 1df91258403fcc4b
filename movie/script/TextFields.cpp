/*
 * Keeps one script object per text field on the stage, and the links between fields and the
 * variables they show. objectOf makes each field's object on first request and caches it by the
 * field's pointer. create, duplicate and remove place fields on a clip's display list or take them
 * off it. Fields with a variable are held weakly in bound_. showVariables and showVariable copy a
 * variable's value into its field, storeVariable writes the field's text back, and resolveVariable
 * turns the variable path into a holder object and a name. trace drops cached objects whose fields
 * have left the stage before marking the rest.
 */
#include "movie/script/TextFields.h"

#include <algorithm>

#include "movie/display/EditText.h"
#include "movie/display/HtmlText.h"
#include "movie/display/Playhead.h"
#include "movie/format/Movie.h"
#include "movie/script/MovieHost.h"
#include "movie/script/Text.h"
#include "movie/script/TextFieldLibrary.h"
#include "movie/script/TextFieldObject.h"
#include "movie/script/TextFormatObject.h"
#include "movie/script/library/Library.h"

namespace movie::script {

void TextFields::install(Machine& machine)
{
    formatPrototype_ = installTextFormat(machine);
    fieldPrototype_ = installTextField(machine);
}

TextFieldObject* TextFields::objectOf(Playhead& parent, const std::shared_ptr<EditText>& field)
{
    // The entry is keyed by raw pointer, so sameField is what tells a live field from a new one at
    // a reused address.
    auto& entry = objects_[field.get()];
    // An entry may be left from a field that went and whose memory this one reuses.
    if (entry && entry->sameField(field))
        return entry;
    Machine& machine = host_.machine();
    entry = machine.heap().make<TextFieldObject>(fieldPrototype_, host_, parent.shared_from_this(), field);
    // A field hears its own messages first.
    initializeBroadcaster(machine, entry);
    const Value self(entry);
    // The object is made a broadcaster and then its own listener, so its own handlers get each
    // broadcast.
    machine.callMethod(self, "addListener", std::span(&self, 1));
    return entry;
}

TextFieldObject* TextFields::child(Playhead& clip, std::string_view name, bool caseSensitive)
{
    // Returns the first field entry in display-list order whose name matches under the case rule;
    // entries that are not fields are skipped.
    for (const auto& [depth, instance] : clip.displayList()) {
        if (!instance.field)
            continue;
        if (caseSensitive ? instance.name == name : sameAsciiText(instance.name, name))
            return objectOf(clip, instance.field);
    }
    return nullptr;
}

TextFieldObject* TextFields::create(Playhead& parent, const std::string& name, int depth, const Rect& bounds)
{
    const auto field = parent.placeField(host_.context(), depth, name, bounds);
    return field ? objectOf(parent, field) : nullptr;
}

void TextFields::duplicate(TextFieldObject& original, const std::string& name, int depth)
{
    const auto parent = original.parent();
    const Instance* from = original.instance();
    const EditText* text = original.field();
    // Only the upper depth bound of the script range is checked here; placeField decides about the
    // rest.
    if (!parent || !from || !text || depth - kScriptDepthOrigin > kMaxScriptDepth)
        return;
    // Read before placing: the copy may take the original's place in the list.
    const std::uint16_t characterId = from->characterId;
    const Matrix matrix = from->matrix;
    const ColorTransform colors = from->colorTransform;
    const bool editable = text->editable;
    // The copy is placed with an empty box. Its size and settings come from the character's
    // definition only when the original has a character id whose definition is edit text.
    const auto field = parent->placeField(host_.context(), depth, name, Rect{});
    Instance* placed = field ? parent->instanceAt(depth) : nullptr;
    if (!placed)
        return;
    const Movie& movie = parent->movie(host_.context());
    const Character* character = characterId ? movie.character(characterId) : nullptr;
    if (const auto* definition = character ? std::get_if<EditTextDefinition>(character) : nullptr)
        *field = EditText(*definition, movie);
    // The editable flag is set after the definition is copied in, so an original switched to input
    // by script stays input in its copy.
    field->editable = editable;
    placed->characterId = characterId;
    placed->matrix = matrix;
    placed->colorTransform = colors;
    placed->scripted = true;
    // The copy's variable, if any, is bound and shown only after its matrix and colours are set.
    this->placed(*parent, field);
}

void TextFields::remove(TextFieldObject& field)
{
    const auto depth = field.depth();
    // Only fields in the script depth range up to kMaxRemovableDepth above its origin are removed;
    // fields at lower depths stay.
    if (depth && *depth >= kScriptDepthOrigin && *depth - kScriptDepthOrigin <= kMaxRemovableDepth)
        field.parent()->removeWithUnload(host_.context(), *depth);
}

std::string TextFields::pathOf(const TextFieldObject& field, bool slashSyntax)
{
    const auto parent = field.parent();
    const Instance* instance = field.instance();
    if (!parent || !instance)
        return {};
    std::string path = host_.pathOf(*parent, slashSyntax);
    if (!slashSyntax)
        return path + "." + instance->name;
    // Under the root "/" no second slash is added: a field t on the root gives "/t", and on "/a"
    // gives "/a/t".
    return (path == "/" ? path : path + "/") + instance->name;
}

void TextFields::placed(Playhead& parent, const std::shared_ptr<EditText>& field)
{
    if (field->variable.empty())
        return;
    // Unlike bind, this does not check for a field that is already listed.
    bound_.push_back({parent.weak_from_this(), field});
    showVariable(parent, *field, Binding::Binding);
}

void TextFields::bind(Playhead& parent, const std::shared_ptr<EditText>& field)
{
    const bool known =
        std::any_of(bound_.begin(), bound_.end(), [&](const Bound& b) { return b.field.lock() == field; });
    if (!known)
        bound_.push_back({parent.weak_from_this(), field});
}

bool TextFields::showVariables()
{
    // Expired bindings are pruned first. The loop then walks a copy, so bindings added by a
    // watcher's script wait for the next pass.
    std::erase_if(bound_, [](const Bound& b) { return b.field.expired() || b.parent.expired(); });
    // A script run by a watcher may bind more fields while this goes on.
    const std::vector<Bound> now = bound_;
    bool changed = false;
    for (const Bound& b : now) {
        const auto parent = b.parent.lock();
        const auto field = b.field.lock();
        if (!parent || !field || field->variable.empty())
            continue;
        try {
            // An error or abort in one variable's read is swallowed so the remaining fields still
            // update. The result is whether any field's text was replaced.
            changed |= showVariable(*parent, *field);
        } catch (const Thrown&) {
        } catch (const Abort&) {
        }
    }
    return changed;
}

bool TextFields::resolveVariable(Playhead& parent, const EditText& field, Object*& holder, const String*& name)
{
    const std::string_view path = field.variable;
    // The path splits at its last ':' or '.'. "score" names score on the field's own clip, while
    // "_root.hud:score" resolves "_root.hud" as a target, or else as a property of that name, and
    // names score on it. A path ending in a separator fails.
    const std::size_t split = path.find_last_of(":.");
    Machine& machine = host_.machine();
    holder = host_.objectOf(parent);
    if (split != std::string_view::npos) {
        const std::string_view target = path.substr(0, split);
        Object* clip = host_.resolveTarget(holder, target);
        holder = clip ? clip : machine.get(holder, machine.atom(target)).asObject();
    }
    const std::string_view last = split == std::string_view::npos ? path : path.substr(split + 1);
    if (!holder || last.empty())
        return false;
    name = machine.atom(last);
    return true;
}

bool TextFields::showVariable(Playhead& parent, EditText& field, Binding binding)
{
    Object* holder = nullptr;
    const String* name = nullptr;
    if (!resolveVariable(parent, field, holder, name))
        return false;
    Machine& machine = host_.machine();
    const bool binds = binding == Binding::Binding;
    // A missing variable is only created, from the field's text, when binding, and only if that
    // text is non-empty; either way nothing is shown.
    if (!machine.hasProperty(holder, name)) {
        if (binds && !field.text().empty())
            machine.set(holder, name, machine.string(fromUnits(field.text())));
        return false;
    }
    // Only a clip's variables are watched; an object's is read when the field is bound.
    if (!binds && holder->kind() != ObjectKind::Clip)
        return false;
    const std::string value = machine.toStdString(machine.get(holder, name));
    // Outside binding, an unchanged value leaves the field alone, which keeps typing and
    // formatting intact between passes.
    if (field.shownValue == value && !binds)
        return false;
    field.shownValue = value;
    const std::u16string units = toUnits(value);
    if (field.html)
        setHtml(field, units,
                {.multiline = field.multiline,
                 .condenseWhite = field.condenseWhite,
                 .version = machine.version()});
    else
        field.setText(units);
    return true;
}

void TextFields::storeVariable(Playhead& parent, EditText& field)
{
    Object* holder = nullptr;
    const String* name = nullptr;
    if (field.variable.empty() || !resolveVariable(parent, field, holder, name))
        return;
    const std::string value = fromUnits(field.text());
    // Recording the stored value as shown keeps the next showVariables from rewriting the field
    // with the text it just gave.
    field.shownValue = value;
    host_.machine().set(holder, name, host_.machine().string(value));
}

void TextFields::trace(Tracer& tracer)
{
    // Objects of fields that left the stage live on only as scripts hold them.
    std::erase_if(objects_, [](const auto& entry) { return !entry.second->field(); });
    for (const auto& [field, object] : objects_)
        tracer.mark(object);
    tracer.mark(fieldPrototype_);
    tracer.mark(formatPrototype_);
}

}
