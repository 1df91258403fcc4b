#pragma once

#include <string_view>

namespace movie::script {

class Machine;
class Object;

// The movie's Mouse: a broadcaster whose listeners hear onMouseDown, onMouseMove and
// onMouseUp, with hide() and show() for the pointer over the movie.
class MouseObject {
public:
    // Puts Mouse on the globals.
    void install(Machine& machine);
    // Tells the listeners; what a handler throws stays inside.
    void broadcast(Machine& machine, std::string_view message);
    bool pointerHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    // Kept by the host's collections, whatever scripts do to the global.
    Object* object() const { return object_; }

private:
    Object* object_ = nullptr;
    bool hidden_ = false;
};

}
