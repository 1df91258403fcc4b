#include "movie/script/library/Library.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "movie/script/ArrayObject.h"
#include "movie/script/Machine.h"

namespace movie::script {

namespace {

// Prototype chains a script rewired into a loop must not hang a lookup.
constexpr int kMaxChainLength = 4096;

bool isFunction(const Value& value)
{
    const Object* object = value.asObject();
    return object && object->kind() == ObjectKind::Function;
}

// A property name from any value, as scripts name properties.
const String* nameOf(Machine& machine, const Value& value)
{
    const String* text = machine.toString(value);
    return text->interned() ? text : machine.atom(text->view());
}

bool sameName(const Machine& machine, const String* a, const String* b)
{
    return a == b || (!machine.caseSensitive() && a->folded() == b->folded());
}

Object* selfObject(Call& call)
{
    if (Object* object = call.self.asObject())
        return object;
    return call.machine.toObject(call.self);
}

// A bare object: not even Object.prototype behind it, so it prints as "[type Object]".
Object* bareObject(Machine& machine)
{
    return machine.heap().make<Object>(nullptr);
}

Value objectCall(Call& call)
{
    const Value value = call.arg(0);
    if (value.isNullish())
        return bareObject(call.machine);
    return call.machine.toObject(value);
}

Value objectConstruct(Call& call)
{
    const Value value = call.arg(0);
    if (value.isNullish())
        return call.self;
    return call.machine.toObject(value);
}

// The symbol-to-class table lives in the Object constructor's slot, where the collector finds it.
Object* classTable(Machine& machine)
{
    return machine.realm().objectConstructor->primitive.asObject();
}

Value registerClass(Call& call)
{
    Machine& machine = call.machine;
    if (call.args.size() < 2)
        return false;
    const Value constructor = call.args[1];
    if (!constructor.isNull() && !isFunction(constructor))
        return false;
    Object* table = classTable(machine);
    const String* symbol = nameOf(machine, call.args[0]);
    table->removeOwn(symbol, machine.caseSensitive());
    if (!constructor.isNull())
        table->put(symbol, constructor);
    return true;
}

// Setters may be left out only by passing null, which makes the property read-only.
Value addProperty(Call& call)
{
    Machine& machine = call.machine;
    Object* object = call.self.asObject();
    if (!object || !isFunction(call.arg(1)))
        return false;
    const Value setter = call.arg(2);
    if (!setter.isNull() && !isFunction(setter))
        return false;
    const String* name = nameOf(machine, call.arg(0));
    if (name->view().empty())
        return false;
    Property* property = object->findOwn(name, machine.caseSensitive());
    // The slot keeps its value: watchers still see it as the property's old value.
    if (!property)
        property = &object->put(name, Value());
    property->makeAccessor(call.arg(1).object(), setter.asObject());
    // A watched property is set to undefined through its watcher, past the new setter.
    if (!object->watches().empty()) {
        const Value slot = machine.runWatch(object, name, Value());
        if (Property* made = object->findOwn(name, machine.caseSensitive()); made && made->isAccessor())
            made->value = slot;
    }
    return true;
}

std::vector<Object::Watch>::iterator findWatch(const Machine& machine, Object& object, const String* name)
{
    auto& watches = object.watches();
    return std::find_if(watches.begin(), watches.end(),
                        [&](const Object::Watch& watch) { return sameName(machine, watch.name, name); });
}

Value watch(Call& call)
{
    Machine& machine = call.machine;
    Object* object = call.self.asObject();
    if (!object || !isFunction(call.arg(1)))
        return false;
    const String* name = nameOf(machine, call.arg(0));
    if (const auto found = findWatch(machine, *object, name); found != object->watches().end()) {
        found->callback = call.arg(1).object();
        found->data = call.arg(2);
    } else {
        object->watches().push_back(Object::Watch{name, call.arg(1).object(), call.arg(2)});
    }
    return true;
}

Value unwatch(Call& call)
{
    Machine& machine = call.machine;
    Object* object = call.self.asObject();
    if (!object || call.args.empty())
        return false;
    const String* name = nameOf(machine, call.args[0]);
    const auto found = findWatch(machine, *object, name);
    if (found == object->watches().end())
        return false;
    // A property made by addProperty keeps its watcher.
    if (const Property* property = object->findOwn(name, machine.caseSensitive()); property && property->isAccessor())
        return false;
    object->watches().erase(found);
    return true;
}

Value valueOf(Call& call)
{
    return call.self;
}

Value toStringMethod(Call& call)
{
    return call.machine.atom(isFunction(call.self) ? "[type Function]" : "[object Object]");
}

Value toLocaleString(Call& call)
{
    return call.machine.callMethod(call.self, "toString", {});
}

Value hasOwnPropertyMethod(Call& call)
{
    Object* object = selfObject(call);
    if (!object || call.args.empty())
        return false;
    Machine& machine = call.machine;
    const String* name = nameOf(machine, call.args[0]);
    // No property is named "", whatever a script stored under it.
    if (name->view().empty())
        return false;
    if (machine.hasOwnProperty(object, name))
        return true;
    // Every object but the root of the chains holds its own __proto__, and properties
    // hidden from this version are still the object's own.
    if (sameName(machine, name, machine.atom("__proto__")))
        return object->proto() != nullptr;
    return object->findOwn(name, machine.caseSensitive()) != nullptr;
}

Value isPropertyEnumerable(Call& call)
{
    Machine& machine = call.machine;
    Object* object = selfObject(call);
    if (!object || call.args.empty())
        return false;
    const String* name = nameOf(machine, call.args[0]);
    if (const Property* property = object->findOwn(name, machine.caseSensitive()))
        return !(property->flags & DontEnum) && property->visibleTo(machine.version());
    std::vector<const String*> computed;
    object->listVirtual(machine, computed);
    return std::find(computed.begin(), computed.end(), name) != computed.end();
}

Value isPrototypeOf(Call& call)
{
    const Object* self = call.self.asObject();
    const Object* other = call.arg(0).asObject();
    if (!self || !other)
        return false;
    int steps = 0;
    for (const Object* link = other->proto(); link && steps < kMaxChainLength; link = link->proto(), ++steps) {
        if (link == self)
            return true;
    }
    return false;
}

// ASSetPropFlags takes its names as an array, as a comma-separated list, or as null for all.
std::vector<const String*> flagNames(Machine& machine, const Value& names)
{
    std::vector<const String*> result;
    if (const auto* array = dynamic_cast<const ArrayObject*>(names.asObject())) {
        for (const Value& element : array->elements())
            result.push_back(nameOf(machine, element));
        return result;
    }
    const std::string text = machine.toStdString(names);
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (!name.empty())
            result.push_back(machine.atom(name));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return result;
}

Value setPropFlags(Call& call)
{
    Machine& machine = call.machine;
    Object* object = call.arg(0).asObject();
    if (!object)
        return {};
    const auto set = static_cast<std::uint32_t>(machine.toInt32(call.arg(2)));
    const auto clear = static_cast<std::uint32_t>(machine.toInt32(call.arg(3)));
    const auto change = [&](Property& property) { property.flags = (property.flags & ~clear) | set; };
    // An array keeps its elements' flags itself.
    auto* array = object->kind() == ObjectKind::Array ? static_cast<ArrayObject*>(object) : nullptr;
    if (call.arg(1).isNull()) {
        for (Property& property : object->properties())
            change(property);
        if (array)
            array->changeAllElementFlags(set, clear);
        return {};
    }
    for (const String* name : flagNames(machine, call.arg(1))) {
        if (Property* property = object->findOwn(name, machine.caseSensitive()))
            change(*property);
        else if (array)
            array->changeElementFlags(name, set, clear);
    }
    return {};
}

// In the platform's order, which for-in and the native table show.
constexpr NativeMethod kPrototypeMethods[] = {
    {"watch", watch},
    {"unwatch", unwatch},
    {"addProperty", addProperty},
    {"valueOf", valueOf},
    {"toString", toStringMethod},
    {"hasOwnProperty", hasOwnPropertyMethod},
    {"isPrototypeOf", isPrototypeOf},
    {"isPropertyEnumerable", isPropertyEnumerable},
    {"toLocaleString", toLocaleString},
};

}

Object* registeredClass(Machine& machine, const String* symbol)
{
    const Property* entry = classTable(machine)->findOwn(symbol, machine.caseSensitive());
    return entry ? entry->value.asObject() : nullptr;
}

void installObject(Machine& machine)
{
    Realm& realm = machine.realm();
    // Function.prototype is made here too: every function made from now on needs it.
    if (!realm.objectPrototype)
        realm.objectPrototype = machine.heap().make<Object>(nullptr);
    if (!realm.functionPrototype)
        realm.functionPrototype = machine.heap().make<Object>(realm.objectPrototype);
    defineMethods(machine, realm.objectPrototype, kPrototypeMethods);
    // Version 6 brought these; older movies do not see them.
    for (const char* name : {"hasOwnProperty", "isPrototypeOf", "isPropertyEnumerable"})
        if (Property* property = realm.objectPrototype->findOwn(machine.atom(name), true))
            property->flags |= OnlyVersion6;

    Function* constructor = machine.newNative(objectCall, realm.objectPrototype);
    constructor->constructor = objectConstruct;
    constructor->primitive = bareObject(machine);
    realm.objectConstructor = constructor;
    machine.defineMethod(constructor, "registerClass", registerClass);
    // The platform locked Object's own properties, prototype included.
    for (Property& property : constructor->properties())
        property.flags |= DontEnum | DontDelete | ReadOnly;
    realm.global->put(machine.atom("Object"), constructor, DontEnum);
    machine.defineMethod(realm.global, "ASSetPropFlags", setPropFlags);
}

}
