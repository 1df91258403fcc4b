#include <string>

#include "movie/script/ArrayObject.h"
#include "movie/script/Interpreter.h"

namespace movie::script {

namespace {

bool isPath(std::string_view name)
{
    return name.find_first_of("/:.") != std::string_view::npos;
}

}

Object* Interpreter::scopeObject(const Scope& scope) const
{
    // tellTarget puts its clip in the timeline's place for names too, and the root while
    // it names none.
    if (scope.kind == Scope::Kind::Timeline && frame.target != frame.timeline)
        return pathBase();
    return scope.object;
}

Value Interpreter::specialVariable(const String* name, bool& found)
{
    // Version 4 has no names of its own: `this` or `_root` there are plain variables.
    found = frame.version >= 5;
    if (!found)
        return {};
    // A DefineFunction2 body that preloads or suppresses this, super or arguments does
    // not have them by name: `this` is then its timeline (undefined in version 5), the
    // others undefined.
    if (machine.sameName(name, names.thisName)) {
        if (byName(SuppressThis | PreloadThis))
            return frame.self;
        return frame.version >= 6 ? Value(frame.timeline) : Value();
    }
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
    if (frame.version < 5)
        return false;
    // A variable of the chain may hide these.
    if (machine.sameName(name, names.global)) {
        out = machine.realm().global;
        return true;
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
    // "target:name" and "a.b.name" are read only as paths; "a/b" may be a name of its own.
    Object* holder = nullptr;
    const String* variable = nullptr;
    if (splitPathVariable(name, holder, variable, true))
        return holder ? machine.get(holder, variable) : Value();
    Value out;
    if (findVariable(name, out) || name->view().find('/') == std::string_view::npos)
        return out;
    Object* clip = resolvePath(name->view());
    return clip ? Value(clip) : Value();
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
    if (setPathVariable(name, value))
        return;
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

void Interpreter::actionGetVariable()
{
    push(getVariable(popName()));
}

void Interpreter::actionSetVariable()
{
    const Value value = pop();
    const String* name = popName();
    // Setting `this` changes what it reads in the running body, and nowhere else (from
    // version 5: before, it is a variable like any other).
    if (frame.version >= 5 && machine.sameName(name, names.thisName)) {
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
    // On a timeline, `var /:a` and `var _root.a` define on the clip the path names; in a
    // function the path is just the local's name.
    if (!frame.callee && isPath(name->view())) {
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
    // On a timeline, `var /:a;` declares `a` on the clip the path names.
    if (!frame.callee && splitPathVariable(name, local, name, false) && !local)
        return;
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
    Object* holder = nullptr;
    const String* variable = nullptr;
    if (splitPathVariable(name, holder, variable, true)) {
        pushTruth(holder && machine.remove(holder, variable));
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
    // Whatever sits on the display list has a path: clips, buttons and text fields.
    Object* object = pop().asObject();
    const auto kind = object ? object->kind() : ObjectKind::Plain;
    if (kind == ObjectKind::Clip || kind == ObjectKind::Button || kind == ObjectKind::TextField)
        push(machine.string(machine.host().targetPath(object, false)));
    else
        push(Value());
}

}
