#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "movie/script/Object.h"

namespace movie {
class Playhead;
}

namespace movie::script {

class MovieHost;

// A button instance as scripts see it (version 6 on): an object of the Button class whose
// display properties (_x, _alpha, _name...) are the instance's, and whose inner clips are
// its properties by name. It answers nothing once its instance left the stage.
class ButtonObject final : public Object {
public:
    ButtonObject(Object* proto, MovieHost& host, const std::shared_ptr<Playhead>& playhead);

    // Its instance while it is on the stage, else null.
    std::shared_ptr<Playhead> playhead() const;
    bool alive() const { return !playhead_.expired(); }
    bool isFor(const Playhead& clip) const { return playhead_.lock().get() == &clip; }

    // Button.prototype's accessor, which for-in lists, reads and sets it.
    std::optional<std::int32_t> tabIndex;

    bool getVirtual(Machine& machine, const String* name, Value& out) override;
    bool setVirtual(Machine& machine, const String* name, const Value& value) override;
    void listVirtual(Machine& machine, std::vector<const String*>& names) override;

private:
    MovieHost& host_;
    std::weak_ptr<Playhead> playhead_;
};

// The button objects of one movie, one per button instance, and the Button class.
class ButtonObjects {
public:
    // Puts Button (its prototype's properties and getDepth) on the globals.
    void install(Machine& machine);
    ButtonObject* objectOf(MovieHost& host, Playhead& button);
    // The object of a button scripts have seen, or null.
    ButtonObject* find(const Playhead& button) const;
    Object* prototype() const { return prototype_; }
    // Before a collection: objects of buttons that went are dropped; the rest are roots.
    void prune();
    void trace(Tracer& tracer) const;

private:
    Object* prototype_ = nullptr;
    std::unordered_map<const Playhead*, ButtonObject*> objects_;
};

}
