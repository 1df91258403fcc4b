#pragma once

#include <memory>
#include <string>

#include "movie/script/Object.h"

namespace movie {
class Playhead;
}

namespace movie::script {

class MovieHost;

// A movie clip as scripts see it: a sprite instance or the main timeline. Its stored
// properties are the timeline's variables; _x, _currentframe, child instances and the
// like are computed from the display. The object outlives its clip when scripts keep it:
// then it stands for whatever clip has the same target path now, as the platform's did.
class ClipObject final : public Object {
public:
    ClipObject(Object* proto, MovieHost& host, const std::shared_ptr<Playhead>& playhead);

    // The clip this object stands for now: its own, or one found again by path; null if none.
    std::shared_ptr<Playhead> playhead() const;
    // Its own clip, while anything holds it, even off the stage (an unload handler runs on it).
    std::shared_ptr<Playhead> ownPlayhead() const { return playhead_.lock(); }
    // Its own clip while that is on the stage (or running its unload handlers), else null.
    std::shared_ptr<Playhead> current() const;
    // Whether its own clip still exists.
    bool alive() const { return !playhead_.expired(); }
    const std::string& path() const { return path_; }

    // The scope chain of scripts running on this timeline: the clip, then the globals.
    Scope* scope = nullptr;

    bool getVirtual(Machine& machine, const String* name, Value& out) override;
    bool setVirtual(Machine& machine, const String* name, const Value& value) override;
    void listVirtual(Machine& machine, std::vector<const String*>& names) override;
    void trace(Tracer& tracer) const override;

private:
    // The object of the clip now at this one's path, once this one was removed.
    ClipObject* successor() const;
    // Where its variables are read and written once it was removed.
    ClipObject* variablesSuccessor() const;
    // _parent, _root, _level0 and _global.
    bool ownName(Machine& machine, const Playhead& clip, const String* name, Value& out);

    MovieHost& host_;
    std::weak_ptr<Playhead> playhead_;
    std::string path_;
};

}
