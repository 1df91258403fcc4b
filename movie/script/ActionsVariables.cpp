#include <string>

#include "movie/script/ArrayObject.h"
#include "movie/script/Interpreter.h"

namespace movie::script {

namespace {

bool isPath(std::string_view name)
{
    return name.find_first_of("/:.") != std::string_view::npos;
}

// Splits "target:variable", "/a/b/variable" or "a.b.variable" at the variable's name.
bool splitPath(std::string_view path, std::string_view& target, std::string_view& variable)
{
    std::size_t at = path.rfind(':');
    if (at == std::string_view::npos) {
        at = path.find('/') != std::string_view::npos ? path.rfind('/') : path.rfind('.');
        // ".." names a clip, not a variable.
        if (at != std::string_view::npos && at > 0 && path[at - 1] == '.' && path[at] == '.')
            return false;
    }
    if (at == std::string_view::npos)
        return false;
    target = path.substr(0, at);
    variable = path.substr(at + 1);
    if (target.empty() && path[0] == '/')
        target = "/";
    return !variable.empty();
}

}

Object* Interpreter::scopeObject(const Scope& scope) const
{
    // tellTarget puts its clip in the timeline's place for names too.
    if (scope.kind == Scope::Kind::Timeline && frame.target && frame.target != frame.timeline)
        return frame.target;
    return scope.object;
}

Value Interpreter::specialVariable(const String* name, bool& found)
{
    found = true;
    // A DefineFunction2 body that preloads or suppresses this, super or arguments does
    // not have them by name: `this` is then its timeline (undefined in version 5), the
    // others undefined.
    if (machine.sameName(name, names.thisName)) {
        if (byName(SuppressThis | PreloadThis))
            return frame.self;
        return frame.version >= 6 ? Value(frame.timeline) : Value();
    }
    if (machine.sameName(name, names.global))
        return machine.realm().global;
    if (machine.sameName(name, names.super) && frame.callee)
        return byName(SuppressSuper | PreloadSuper) ? Value(machine.heap().make<SuperObject>(frame.home, frame.self))
                                                    : Value();
    if (frame.callee && machine.sameName(name, names.arguments) &&
        !(frame.activation && frame.activation->findOwn(name, machine.caseSensitive())))
        return byName(SuppressArguments | PreloadArguments) ? Value(argumentsObject()) : Value();
    found = false;
    return {};
}

bool Interpreter::findVariable(const String* name, Value& out, Object** holder)
{
    bool found = false;
    out = specialVariable(name, found);
    if (found)
        return true;
    for (Scope* scope = frame.scope; scope; scope = scope->parent) {
        // Version 4 movies see no globals: NaN there is an unset variable.
        if (scope->kind == Scope::Kind::Global && frame.version < 5)
            break;
        Object* object = scopeObject(*scope);
        if (object && machine.lookup(object, name, object, out)) {
            if (holder)
                *holder = object;
            return true;
        }
    }
    MachineHost& host = machine.host();
    if (machine.sameName(name, names.root)) {
        out = host.rootOf(frame.timeline);
        return true;
    }
    if (machine.sameName(name, names.parent)) {
        out = host.parentOf(frame.timeline);
        return true;
    }
    if (!isPath(name->view()) && (name->view().starts_with("_level") || (!machine.caseSensitive() && name->folded()->view().starts_with("_level")))) {
        out = host.resolveTarget(frame.timeline, name->view());
        return true;
    }
    return false;
}

Value Interpreter::getVariable(const String* name)
{
    Value out;
    if (findVariable(name, out))
        return out;
    if (!isPath(name->view()))
        return {};
    std::string_view target;
    std::string_view variable;
    if (!splitPath(name->view(), target, variable))
        return resolvePath(name->view());
    const String* atom = machine.atom(variable);
    if (Object* object = findPathHolder(target, atom))
        return machine.get(object, atom);
    if (Object* object = resolvePath(target))
        return machine.get(object, atom);
    return {};
}

Object* Interpreter::findPathHolder(std::string_view target, const String* variable)
{
    // Dot paths try each link of the scope chain for their first name, and take the
    // first whose path leads to an object that has the variable.
    if (target.find_first_of("/:") != std::string_view::npos)
        return nullptr;
    const std::size_t dot = std::min(target.find('.'), target.size());
    const String* first = machine.atom(target.substr(0, dot));
    const std::string_view rest = dot < target.size() ? target.substr(dot + 1) : std::string_view();
    bool special = false;
    const Value start = specialVariable(first, special);
    if (special) {
        Object* object = walkFrom(start, rest).asObject();
        return object && machine.hasProperty(object, variable) ? object : nullptr;
    }
    for (Scope* scope = frame.scope; scope; scope = scope->parent) {
        Object* link = scopeObject(*scope);
        Value head;
        if (!link || !machine.lookup(link, first, link, head))
            continue;
        Object* object = walkFrom(head, rest).asObject();
        if (object && machine.hasProperty(object, variable))
            return object;
    }
    return nullptr;
}

Object* Interpreter::timelineScopeObject()
{
    for (Scope* scope = frame.scope; scope; scope = scope->parent) {
        if (scope->kind == Scope::Kind::Timeline && scope->object)
            return scopeObject(*scope);
    }
    return frame.timeline ? frame.timeline : machine.realm().global;
}

Object* Interpreter::localScopeObject()
{
    return frame.callee ? activation() : timelineScopeObject();
}

void Interpreter::setVariable(const String* name, const Value& value)
{
    if (isPath(name->view())) {
        std::string_view target;
        std::string_view variable;
        if (splitPath(name->view(), target, variable)) {
            if (Object* object = resolvePath(target))
                machine.set(object, machine.atom(variable), value);
            return;
        }
    }
    // Globals are read through the chain but never written by a bare name.
    for (Scope* scope = frame.scope; scope && scope->kind != Scope::Kind::Global; scope = scope->parent) {
        if (scope->kind == Scope::Kind::Timeline)
            break;
        Object* object = scopeObject(*scope);
        if (object && machine.hasProperty(object, name)) {
            machine.set(object, name, value);
            return;
        }
    }
    machine.set(timelineScopeObject(), name, value);
}

Value Interpreter::walkFrom(const Value& start, std::string_view rest)
{
    Value current = start;
    while (!rest.empty()) {
        Object* object = current.asObject();
        if (!object)
            return {};
        const std::size_t dot = std::min(rest.find('.'), rest.size());
        const String* segment = machine.atom(rest.substr(0, dot));
        current = machine.get(object, segment);
        if (current.isUndefined() && object->kind() == ObjectKind::Clip)
            current = machine.host().resolveTarget(object, segment->view());
        rest = dot < rest.size() ? rest.substr(dot + 1) : std::string_view();
    }
    return current;
}

Value Interpreter::walkPath(std::string_view path, bool& found)
{
    // Each link of the scope chain is tried in turn for the first name: "a.b" finds the
    // first `a` whose `b` is an object.
    found = false;
    const std::size_t dot = std::min(path.find('.'), path.size());
    const String* first = machine.atom(path.substr(0, dot));
    const std::string_view rest = dot < path.size() ? path.substr(dot + 1) : std::string_view();
    Value value;
    bool special = false;
    const Value start = specialVariable(first, special);
    if (special) {
        value = walkFrom(start, rest);
        found = value.isObject();
        return value;
    }
    for (Scope* scope = frame.scope; scope; scope = scope->parent) {
        Value head;
        Object* object = scopeObject(*scope);
        if (!object || !machine.lookup(object, first, object, head))
            continue;
        value = walkFrom(head, rest);
        if (value.isObject()) {
            found = true;
            return value;
        }
    }
    Value fallback;
    if (findVariable(first, fallback)) {
        value = walkFrom(fallback, rest);
        found = value.isObject();
    }
    return value;
}

Object* Interpreter::resolvePath(std::string_view path)
{
    Object* from = frame.target ? frame.target : frame.timeline;
    if (path.empty())
        return from;
    if (Object* clip = machine.host().resolveTarget(from, path))
        return clip;
    if (path.find(':') != std::string_view::npos)
        return nullptr;
    if (path.find('/') != std::string_view::npos)
        return walkSlashPath(from, path);
    bool found = false;
    const Value value = walkPath(path, found);
    return found ? value.asObject() : nullptr;
}

Object* Interpreter::walkSlashPath(Object* from, std::string_view path)
{
    // What the host cannot resolve may still name plain objects: "/a/b" as _root.a.b.
    MachineHost& host = machine.host();
    Object* current = path.front() == '/' ? host.rootOf(from) : from;
    while (current && !path.empty()) {
        const std::size_t slash = std::min(path.find('/'), path.size());
        const std::string_view segment = path.substr(0, slash);
        path = slash < path.size() ? path.substr(slash + 1) : std::string_view();
        if (segment.empty())
            continue;
        if (segment == "..")
            current = host.parentOf(current);
        else
            current = machine.get(current, machine.atom(segment)).asObject();
    }
    return current;
}

Object* Interpreter::resolveTarget(const Value& target)
{
    // Only a clip is a target as it is; anything else is read as its path text.
    if (Object* object = target.asObject(); object && object->kind() == ObjectKind::Clip)
        return object;
    return resolvePath(machine.toString(target)->view());
}

void Interpreter::actionGetVariable()
{
    push(getVariable(popName()));
}

void Interpreter::actionSetVariable()
{
    const Value value = pop();
    const String* name = popName();
    // Setting `this` changes what it reads in the running body, and nowhere else.
    if (machine.sameName(name, names.thisName)) {
        frame.self = value;
        return;
    }
    setVariable(name, value);
}

void Interpreter::actionDefineLocal()
{
    const Value value = pop();
    const String* name = popName();
    defineLocal(name, value);
}

void Interpreter::defineLocal(const String* name, const Value& value)
{
    // `var /:a` and `var _root.a` define on the clip the path names.
    if (isPath(name->view())) {
        setVariable(name, value);
        return;
    }
    // Inside with(), a name the object already has is set there.
    for (Scope* scope = frame.scope; scope && scope->kind == Scope::Kind::With; scope = scope->parent) {
        if (machine.hasOwnProperty(scope->object, name)) {
            machine.set(scope->object, name, value);
            return;
        }
    }
    Object* local = localScopeObject();
    if (local->kind() == ObjectKind::Activation) {
        local->put(name, value);
        machine.heap().recharge(*local);
    } else {
        machine.set(local, name, value);
    }
}

void Interpreter::actionDefineLocal2()
{
    const String* name = popName();
    Object* local = localScopeObject();
    // Already there, even through the prototype: left as it is.
    if (!machine.hasProperty(local, name)) {
        local->put(name, Value());
        machine.heap().recharge(*local);
    }
}

void Interpreter::actionDelete()
{
    const String* name = popName();
    Object* object = pop().asObject();
    pushTruth(object && machine.remove(object, name));
}

void Interpreter::actionDelete2()
{
    const String* name = popName();
    std::string_view target;
    std::string_view variable;
    if (isPath(name->view()) && splitPath(name->view(), target, variable)) {
        Object* object = resolvePath(target);
        pushTruth(object && machine.remove(object, machine.atom(variable)));
        return;
    }
    for (Scope* scope = frame.scope; scope; scope = scope->parent) {
        Object* object = scopeObject(*scope);
        if (object && machine.hasOwnProperty(object, name)) {
            pushTruth(machine.remove(object, name));
            return;
        }
    }
    pushTruth(false);
}

void Interpreter::actionGetMember()
{
    const Value name = pop();
    const Value object = pop();
    // Array elements by number skip turning the index into a name, unless a hole sends
    // the read up the prototype chain or an own property (addProperty) may hide them.
    if (name.isNumber() && object.isObject() && object.object()->kind() == ObjectKind::Array) {
        auto* array = static_cast<ArrayObject*>(object.object());
        const double index = name.number();
        const auto& elements = array->elements();
        if (array->properties().empty() && index >= 0 && index < static_cast<double>(elements.size()) &&
            index == static_cast<std::size_t>(index) && !array->isHole(static_cast<std::size_t>(index))) {
            push(elements[static_cast<std::size_t>(index)]);
            return;
        }
    }
    push(machine.get(object, nameOf(name)));
}

void Interpreter::actionSetMember()
{
    const Value value = pop();
    const Value name = pop();
    Object* object = pop().asObject();
    if (object)
        machine.set(object, nameOf(name), value);
}

void Interpreter::actionInitArray()
{
    // A count past the values there makes nothing and takes none of them.
    const double count = machine.toNumber(top());
    if (count > static_cast<double>(depth() - 1)) {
        pop();
        push(Value());
        return;
    }
    std::vector<Value> elements;
    popArguments(elements);
    push(machine.newArray(elements));
}

void Interpreter::actionInitObject()
{
    const double wanted = machine.toNumber(pop());
    if (wanted > static_cast<double>(depth() / 2)) {
        push(Value());
        return;
    }
    const std::size_t count = wanted > 0 ? static_cast<std::size_t>(wanted) : 0;
    Object* object = machine.newObject();
    for (std::size_t i = 0; i < count; ++i) {
        const Value value = pop();
        machine.set(object, popName(), value);
    }
    push(object);
}

void Interpreter::enumerateInto(Object* object)
{
    // Undefined marks the end of the names: loops test it against null with Equals2.
    push(Value());
    if (!object)
        return;
    const std::vector<const String*> listed = machine.enumerate(object);
    for (auto name = listed.rbegin(); name != listed.rend(); ++name)
        push(*name);
}

void Interpreter::actionEnumerate()
{
    enumerateInto(getVariable(popName()).asObject());
}

void Interpreter::actionEnumerate2()
{
    enumerateInto(pop().asObject());
}

void Interpreter::actionTargetPath()
{
    Object* object = pop().asObject();
    if (object && object->kind() == ObjectKind::Clip)
        push(machine.string(machine.host().targetPath(object, false)));
    else
        push(Value());
}

}
