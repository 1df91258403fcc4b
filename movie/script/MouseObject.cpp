#include "movie/script/MouseObject.h"

#include "movie/script/Machine.h"
#include "movie/script/MovieHost.h"
#include "movie/script/library/Library.h"

namespace movie::script {

namespace {

MouseObject& mouseOf(Call& call)
{
    return static_cast<MovieHost&>(call.machine.host()).mouse();
}

// Both give 1 when the pointer was visible before, 0 when it was hidden.
Value setHidden(Call& call, bool hidden)
{
    const bool wasVisible = !mouseOf(call).pointerHidden();
    mouseOf(call).setHidden(hidden);
    return wasVisible ? 1 : 0;
}

Value hide(Call& call)
{
    return setHidden(call, true);
}

Value show(Call& call)
{
    return setHidden(call, false);
}

constexpr NativeMethod kMethods[] = {
    {"hide", hide},
    {"show", show},
};

}

void MouseObject::install(Machine& machine)
{
    object_ = machine.newObject();
    defineMethods(machine, object_, kMethods);
    initializeBroadcaster(machine, object_);
    machine.realm().global->put(machine.atom("Mouse"), object_, DontEnum);
}

void MouseObject::broadcast(Machine& machine, std::string_view message)
{
    const Value name(machine.atom(message));
    try {
        machine.callMethod(object_, "broadcastMessage", std::span(&name, 1));
    } catch (const Thrown&) {
    } catch (const Abort&) {
    }
}

}
