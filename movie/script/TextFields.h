#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "movie/format/Geometry.h"

namespace movie {
class EditText;
class Playhead;
}

namespace movie::script {

class Machine;
class MovieHost;
class Object;
class String;
class TextFieldObject;
class Tracer;

// The text fields of one movie as scripts see them: their objects, made on first use and
// the same while the field lives, and the fields that show a variable.
class TextFields {
public:
    explicit TextFields(MovieHost& host) : host_(host) {}

    // Puts TextField and TextFormat on the globals.
    void install(Machine& machine);
    Object* textFormatPrototype() const { return formatPrototype_; }

    TextFieldObject* objectOf(Playhead& parent, const std::shared_ptr<EditText>& field);
    // The object of the field called `name` on the clip's display list, or null.
    TextFieldObject* child(Playhead& clip, std::string_view name, bool caseSensitive);
    // createTextField: an empty field at `depth` of the display list; null when there is no room.
    TextFieldObject* create(Playhead& parent, const std::string& name, int depth, const Rect& bounds);
    // duplicateMovieClip of a field: a fresh field from its character (an empty one when a
    // script made it) where the original stands, keeping only its transform, colours and type.
    void duplicate(TextFieldObject& original, const std::string& name, int depth);
    // removeTextField and RemoveSprite: only fields at the depths scripts place at go.
    void remove(TextFieldObject& field);
    // "_level0.a.field", or "/a/field".
    std::string pathOf(const TextFieldObject& field, bool slashSyntax);

    // A field placed on `parent`'s list: one with a variable starts showing it.
    void placed(Playhead& parent, const std::shared_ptr<EditText>& field);
    // A field whose variable a script set is kept up to date from then on.
    void bind(Playhead& parent, const std::shared_ptr<EditText>& field);
    // Each bound field shows its variable's value now; between frames.
    // True when one shows another value than before.
    bool showVariables();
    // The field shows its variable's value. Being bound (placed, or given a variable) it also
    // gives a variable that does not exist its text, and reads one that is not a clip's.
    enum class Binding { Bound, Binding };
    bool showVariable(Playhead& parent, EditText& field, Binding binding = Binding::Bound);
    // The field's text changed: its variable follows.
    void storeVariable(Playhead& parent, EditText& field);

    // What collections must keep: the objects of fields still on the stage.
    void trace(Tracer& tracer);

private:
    // The object and name a field's variable path ("a.b.name", "/a/b:name") comes to: a clip,
    // or an object a variable of the field's clip holds.
    bool resolveVariable(Playhead& parent, const EditText& field, Object*& holder, const String*& name);

    struct Bound {
        std::weak_ptr<Playhead> parent;
        std::weak_ptr<EditText> field;
    };

    MovieHost& host_;
    std::unordered_map<const EditText*, TextFieldObject*> objects_;
    std::vector<Bound> bound_;
    Object* fieldPrototype_ = nullptr;
    Object* formatPrototype_ = nullptr;
};

}
