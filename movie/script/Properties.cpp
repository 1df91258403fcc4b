#include <algorithm>
#include <unordered_set>

#include "movie/script/Machine.h"
#include "movie/script/MachineImpl.h"

namespace movie::script {

namespace {

// Prototype chains longer than this are taken for cycles and cut.
constexpr int kMaxChain = 256;
// Watchers calling back into themselves stop this deep, as on the platform, and so do
// the accessors of one property from version 7. Past it a property is a plain slot.
constexpr std::size_t kMaxNesting = 65;

}

bool Machine::sameName(const String* a, const String* b) const
{
    return a == b || (!caseSensitive() && a->folded() == b->folded());
}

const String* Machine::interned(const String* name)
{
    return name->interned() ? name : atom(name->view());
}

bool Machine::accessorRuns(const Property& property, Object* holder, const String* name) const
{
    if (!property.isAccessor())
        return false;
    // Watchers and accessors of one property count their nesting together. Before
    // version 7 an accessor never runs inside itself or inside its property's watcher.
    const auto& running = impl_->runningAccessors;
    const auto accessors = static_cast<std::size_t>(std::count(running.begin(), running.end(), property.accessorId));
    const std::size_t watchers = runningWatchers(holder, name);
    if (version_ < 7)
        return accessors == 0 && watchers == 0;
    return accessors + watchers < kMaxNesting;
}

Value Machine::runAccessor(Object* function, std::uint64_t id, Object* self, std::span<const Value> args)
{
    auto& running = impl_->runningAccessors;
    running.push_back(id);
    struct Leave {
        std::vector<std::uint64_t>& running;
        ~Leave() { running.pop_back(); }
    } leave{running};
    return call(function, self, args);
}

Value Machine::readProperty(const Property& property, Object* holder, const String* name, Object* self)
{
    if (!accessorRuns(property, holder, name))
        return property.value;
    return runAccessor(property.getter, property.accessorId, self, {});
}

void Machine::writeAccessor(Object* holder, const String* name, Object* self, const Value& value)
{
    Property* property = holder->findOwn(name, caseSensitive());
    if (property && accessorRuns(*property, holder, name) && property->setter) {
        runAccessor(property->setter, property->accessorId, self, {&value, 1});
        // The setter may have removed or replaced the property.
        property = holder->findOwn(name, caseSensitive());
    }
    // The slot keeps the value last set, which reads show where the getter cannot run.
    if (property && property->isAccessor())
        property->value = value;
}

bool Machine::lookup(Object* object, const String* name, Object* self, Value& out)
{
    int hops = 0;
    for (Object* holder = object; holder; holder = holder->proto(), ++hops) {
        // A chain this long is a cycle: the platform stops the script.
        if (hops >= kMaxChain)
            throw Abort{Abort::Reason::Recursion};
        if (holder->getVirtual(*this, name, out))
            return true;
        const Property* property = holder->findOwn(name, caseSensitive());
        if (!property || !property->visibleTo(version_))
            continue;
        out = readProperty(*property, holder, name, self);
        return true;
    }
    return false;
}

Value Machine::get(Object* object, const String* name)
{
    if (!object)
        return {};
    name = interned(name);
    const Names& names = impl_->names;
    // `super` reads as its prototype does, with getters run on the method's this.
    Object* self = object;
    if (object->kind() == ObjectKind::Super) {
        self = object->primitive.asObject();
        object = object->proto();
        if (!object)
            return {};
    }
    if (sameName(name, names.proto))
        return object->protoValue();
    Value out;
    if (lookup(object, name, self ? self : object, out))
        return out;
    if (sameName(name, names.resolve))
        return {};
    Object* resolver = findResolver(object);
    if (!resolver)
        return {};
    const Value arg = name;
    return call(resolver, object, {&arg, 1});
}

Object* Machine::findResolver(Object* object)
{
    // The first __resolve up the chain that holds an object; a primitive or a clip there
    // is passed over, and one made by addProperty is never run.
    int hops = 0;
    for (Object* holder = object; holder && hops < kMaxChain; holder = holder->proto(), ++hops) {
        const Property* property = holder->findOwn(impl_->names.resolve, caseSensitive());
        if (!property || !property->visibleTo(version_))
            continue;
        if (property->isAccessor())
            return nullptr;
        Object* resolver = property->value.asObject();
        if (resolver && resolver->kind() != ObjectKind::Clip)
            return resolver;
    }
    return nullptr;
}

Value Machine::findMethod(Object* object, const String* name, Object*& holder)
{
    name = interned(name);
    holder = nullptr;
    int hops = 0;
    for (Object* at = object; at && hops < kMaxChain; at = at->proto(), ++hops) {
        Value out;
        if (at->getVirtual(*this, name, out)) {
            holder = at;
            return out;
        }
        const Property* property = at->findOwn(name, caseSensitive());
        if (property && property->visibleTo(version_)) {
            holder = at;
            return readProperty(*property, at, name, object);
        }
    }
    return get(object, name);
}

Value Machine::get(const Value& base, const String* name)
{
    if (Object* object = base.asObject())
        return get(object, name);
    // Primitives read their prototype's properties without being wrapped.
    Object* prototype = nullptr;
    switch (base.type()) {
    case Type::String:
        if (sameName(interned(name), impl_->names.length))
            return static_cast<double>(base.string()->length());
        prototype = realm_.stringPrototype;
        break;
    case Type::Number:
        prototype = realm_.numberPrototype;
        break;
    case Type::Boolean:
        prototype = realm_.booleanPrototype;
        break;
    default:
        return {};
    }
    Value out;
    lookup(prototype, interned(name), prototype, out);
    return out;
}

std::size_t Machine::runningWatchers(Object* object, const String* name) const
{
    const String* key = caseSensitive() ? name : name->folded();
    return static_cast<std::size_t>(std::count(impl_->runningWatches.begin(), impl_->runningWatches.end(),
                                               std::pair<Object*, const String*>(object, key)));
}

Object::Watch* Machine::findWatch(Object* object, const String* name)
{
    for (Object::Watch& watch : object->watches()) {
        if (sameName(watch.name, name))
            return &watch;
    }
    return nullptr;
}

Value Machine::runWatch(Object* object, const String* name, const Value& value)
{
    Object::Watch* watch = findWatch(object, name);
    if (!watch)
        return value;
    // Before version 7 a watcher setting its own property again is not called for it;
    // after, not past the limit. The value is then stored as it is.
    if (runningWatchers(object, name) >= (version_ >= 7 ? kMaxNesting : 1))
        return value;
    const String* key = caseSensitive() ? name : name->folded();
    auto& running = impl_->runningWatches;
    Object* callback = watch->callback;
    const Value data = watch->data;
    // The old value is the stored one wherever the chain holds it: getters are not run.
    Value old;
    if (!object->getVirtual(*this, name, old)) {
        int hops = 0;
        for (Object* holder = object; holder && hops < kMaxChain; holder = holder->proto(), ++hops) {
            const Property* property = holder->findOwn(name, caseSensitive());
            if (property && property->visibleTo(version_)) {
                old = property->value;
                break;
            }
        }
    }
    running.emplace_back(object, key);
    struct Done {
        std::vector<std::pair<Object*, const String*>>& running;
        ~Done() { running.pop_back(); }
    } done{running};
    const Value args[] = {name, old, value, data};
    return call(callback, object, args);
}

void Machine::set(Object* object, const String* name, const Value& value)
{
    if (!object)
        return;
    name = interned(name);
    const bool proto = sameName(name, impl_->names.proto);
    Value stored = value;
    if (!object->watches().empty()) {
        try {
            stored = runWatch(object, name, value);
        } catch (const Thrown&) {
            // A watcher that throws leaves the property undefined.
            if (!proto)
                assign(object, name, Value());
            throw;
        }
    }
    // __proto__ is watched as any property but always stored as the link.
    if (proto)
        object->setProtoValue(stored);
    else
        assign(object, name, stored);
}

void Machine::assign(Object* object, const String* name, const Value& stored)
{
    if (object->setVirtual(*this, name, stored))
        return;
    if (Property* own = object->findOwn(name, caseSensitive()); own && own->visibleTo(version_)) {
        if (own->isAccessor())
            writeAccessor(object, name, object, stored);
        else if (!(own->flags & ReadOnly))
            own->value = stored;
        return;
    }
    if (setInherited(object, name, stored))
        return;
    object->put(name, stored);
    heap_.recharge(*object);
}

bool Machine::setInherited(Object* object, const String* name, const Value& value)
{
    int hops = 0;
    for (Object* holder = object->proto(); holder && hops < kMaxChain; holder = holder->proto(), ++hops) {
        const Property* property = holder->findOwn(name, caseSensitive());
        if (!property || !property->visibleTo(version_))
            continue;
        if (!property->isAccessor())
            return false;
        writeAccessor(holder, name, object, value);
        return true;
    }
    return false;
}

bool Machine::remove(Object* object, const String* name)
{
    if (!object)
        return false;
    name = interned(name);
    if (sameName(name, impl_->names.proto)) {
        object->setProtoValue(Value());
        return true;
    }
    if (object->removeVirtual(*this, name))
        return true;
    // A property the movie's version hides can still be deleted.
    const Property* property = object->findOwn(name, caseSensitive());
    if (!property || (property->flags & DontDelete))
        return false;
    return object->removeOwn(name, caseSensitive());
}

bool Machine::hasOwnProperty(Object* object, const String* name)
{
    if (!object)
        return false;
    name = interned(name);
    Value ignored;
    if (object->getVirtual(*this, name, ignored))
        return true;
    // Hidden by the movie's version or not, the property is there.
    return object->findOwn(name, caseSensitive()) != nullptr;
}

bool Machine::hasProperty(Object* object, const String* name)
{
    if (!object)
        return false;
    name = interned(name);
    if (sameName(name, impl_->names.proto))
        return object->proto() != nullptr;
    int hops = 0;
    for (Object* holder = object; holder && hops < kMaxChain; holder = holder->proto(), ++hops) {
        if (hasOwnProperty(holder, name))
            return true;
    }
    return false;
}

std::vector<const String*> Machine::enumerate(Object* object)
{
    // The platform pushes own names oldest first, then each prototype's, and for-in
    // pops them: so the list runs from the last prototype's newest name back to the
    // object's oldest. A name seen nearer the object hides the same name further up.
    std::vector<const String*> pushed;
    std::unordered_set<const String*> seen;
    auto firstTime = [&](const String* name) { return seen.insert(caseSensitive() ? name : name->folded()).second; };
    std::vector<const String*> computed;
    int hops = 0;
    for (Object* holder = object; holder && hops < kMaxChain; holder = holder->proto(), ++hops) {
        computed.clear();
        holder->listVirtual(*this, computed);
        for (auto name = computed.rbegin(); name != computed.rend(); ++name) {
            if (firstTime(*name))
                pushed.push_back(*name);
        }
        for (const Property& property : holder->properties()) {
            // Properties the movie's version hides are still listed (they read as undefined).
            if (firstTime(property.name) && !(property.flags & DontEnum))
                pushed.push_back(property.name);
        }
    }
    return {pushed.rbegin(), pushed.rend()};
}

}
