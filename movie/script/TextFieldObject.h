#pragma once

#include <memory>
#include <optional>
#include <string>

#include "movie/display/TextEditing.h"
#include "movie/script/Object.h"

namespace movie {
class EditText;
class Playhead;
struct Instance;
}

namespace movie::script {

class MovieHost;

// A text field as scripts see it. Its settings live in the field (EditText), read and
// written by the TextField prototype's accessors; _x, _name and the like are computed from
// the field's entry on its clip's display list.
class TextFieldObject final : public Object {
public:
    TextFieldObject(Object* proto, MovieHost& host, const std::shared_ptr<Playhead>& parent,
                    const std::shared_ptr<EditText>& field);

    // The field while it is on a display list, else null.
    EditText* field() const;
    bool alive() const { return !field_.expired(); }
    bool sameField(const std::shared_ptr<EditText>& field) const { return field_.lock() == field; }
    // The clip whose display list holds it.
    std::shared_ptr<Playhead> parent() const { return parent_.lock(); }
    // Its entry on the parent's display list and the depth of it; null once removed.
    Instance* instance() const;
    std::optional<int> depth() const;
    MovieHost& host() const { return host_; }
    // With autoSize the box follows the text, the field moving to keep its side or centre.
    void fitToText();

    bool getVirtual(Machine& machine, const String* name, Value& out) override;
    bool setVirtual(Machine& machine, const String* name, const Value& value) override;
    void trace(Tracer& tracer) const override;

    // Settings only scripts read, which change nothing drawn.
    Value styleSheet;
    Value tabIndex;
    Value sharpness = 0;
    Value thickness = 0;
    std::string gridFitType = "pixel";
    // Where typing and replaceSel go; kept while the field has no focus.
    TextSelection selection;
    // Given the focus by the scripts running now: Selection gives no indices until they end.
    bool focusPending = false;

private:
    MovieHost& host_;
    std::weak_ptr<Playhead> parent_;
    std::weak_ptr<EditText> field_;
};

// The field object a value is, or null.
TextFieldObject* asTextField(const Value& value);

}
