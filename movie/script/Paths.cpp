#include "movie/script/Interpreter.h"

namespace movie::script {

namespace {

// A name the host can look up as an instance: dots in a name after a "/" are its own.
bool plainName(std::string_view name)
{
    return name.find_first_of("/:.") == std::string_view::npos;
}

}

Object* Interpreter::pathBase() const
{
    // A target taken off the stage gives way to the clip the code runs in, and that to the root.
    MachineHost& host = machine.host();
    if (!frame.target)
        return host.rootOf(frame.timeline);
    if (!host.clipRemoved(frame.target))
        return frame.target;
    return frame.timeline && !host.clipRemoved(frame.timeline) ? frame.timeline : host.rootOf(nullptr);
}

Object* Interpreter::resolvePath(std::string_view path, const String* variable)
{
    const auto steps = parseTargetPath(path);
    if (!steps)
        return nullptr;
    if (steps->empty() || steps->front().kind != PathStep::Kind::Name)
        return walkSteps(pathBase(), *steps);
    // The first name is looked up in scope like a variable ("this", a local, a global):
    // each link that has it is tried in turn, as "a.b.c" finds a global `a` when the
    // timeline's `a.b` holds no object.
    const String* first = machine.atom(steps->front().name);
    const std::span<const PathStep> rest = std::span(*steps).subspan(1);
    bool special = false;
    const Value start = specialVariable(first, special);
    if (special)
        return walkSteps(start.asObject(), rest);
    Object* candidate = nullptr;
    for (Scope* scope = frame.scope; scope; scope = scope->parent) {
        Object* link = scopeObject(*scope);
        Value head;
        if (!link || !machine.lookup(link, first, link, head) || !head.isObject())
            continue;
        Object* found = walkSteps(head.object(), rest);
        if (found && (!variable || machine.hasProperty(found, variable)))
            return found;
        candidate = candidate ? candidate : found;
    }
    return candidate ? candidate : walkSteps(pathBase(), *steps);
}

Object* Interpreter::walkSteps(Object* current, std::span<const PathStep> steps)
{
    MachineHost& host = machine.host();
    for (const PathStep& step : steps) {
        if (!current)
            return nullptr;
        switch (step.kind) {
        case PathStep::Kind::Root: current = host.rootOf(frame.timeline); break;
        case PathStep::Kind::Parent: current = host.parentOf(current); break;
        case PathStep::Kind::Name: current = pathStep(current, step.name); break;
        }
    }
    return current;
}

Object* Interpreter::pathStep(Object* from, std::string_view name)
{
    // Instances, _root, _parent and _levelN come before variables of the same name.
    if (from->kind() == ObjectKind::Clip && plainName(name)) {
        if (Object* clip = machine.host().resolveTarget(from, name))
            return clip;
    }
    return machine.get(from, machine.atom(name)).asObject();
}

bool Interpreter::splitPathVariable(const String* path, Object*& holder, const String*& variable, bool reading)
{
    std::string_view target;
    std::string_view name;
    if (!splitVariablePath(path->view(), target, name))
        return false;
    variable = machine.atom(name);
    // ":a" and ".a" name no target. A read looks for a target that has the variable; a
    // write goes to the first target there is.
    holder = target.empty() ? nullptr : resolvePath(target, reading ? variable : nullptr);
    return true;
}

bool Interpreter::setPathVariable(const String* name, const Value& value)
{
    // "a/b" without ":" or "." is a plain name when set.
    Object* holder = nullptr;
    const String* variable = nullptr;
    if (!splitPathVariable(name, holder, variable, false))
        return false;
    if (holder)
        machine.set(holder, variable, value);
    return true;
}

Object* Interpreter::resolveTarget(const Value& target)
{
    // Only a clip is a target as it is; anything else is read as its path text.
    if (Object* object = target.asObject(); object && object->kind() == ObjectKind::Clip)
        return object;
    const std::string_view path = machine.toString(target)->view();
    if (path.empty())
        return frame.target;
    Object* from = pathBase();
    return from ? machine.host().resolveTarget(from, path) : nullptr;
}

}
