#include "movie/script/Object.h"

#include <algorithm>
#include <atomic>

#include "movie/script/Function.h"

namespace movie::script {

namespace {

// Below this many properties a scan beats hashing.
constexpr std::size_t kIndexThreshold = 12;

bool sameName(const String* a, const String* b, bool caseSensitive)
{
    return a == b || (!caseSensitive && a->folded() == b->folded());
}

}

bool Property::visibleTo(int version) const
{
    if ((flags & OnlyVersion6) && version < 6)
        return false;
    if ((flags & OnlyVersion7) && version < 7)
        return false;
    if ((flags & OnlyVersion8) && version < 8)
        return false;
    if ((flags & OnlyVersion9) && version < 9)
        return false;
    if ((flags & OnlyVersion10) && version < 10)
        return false;
    if ((flags & NotVersion6) && version == 6)
        return false;
    return true;
}

void Property::makeAccessor(Object* getterFunction, Object* setterFunction)
{
    static std::atomic<std::uint64_t> lastId{0};
    getter = getterFunction;
    setter = setterFunction;
    accessorId = ++lastId;
}

Property* Object::findOwn(const String* name, bool caseSensitive)
{
    if (index_) {
        const auto found = index_->find(name->folded());
        if (found == index_->end())
            return nullptr;
        Property& first = properties_[found->second];
        if (sameName(first.name, name, caseSensitive))
            return &first;
        // Another spelling of the same folded name: rare, so scanned.
        for (std::size_t i = found->second + 1; i < properties_.size(); ++i) {
            if (properties_[i].name == name)
                return &properties_[i];
        }
        return nullptr;
    }
    for (Property& property : properties_) {
        if (sameName(property.name, name, caseSensitive))
            return &property;
    }
    return nullptr;
}

const Property* Object::findOwn(const String* name, bool caseSensitive) const
{
    return const_cast<Object*>(this)->findOwn(name, caseSensitive);
}

Property& Object::put(const String* name, Value value, std::uint32_t flags)
{
    if (Property* existing = findOwn(name, true)) {
        existing->value = value;
        existing->getter = nullptr;
        existing->setter = nullptr;
        existing->accessorId = 0;
        existing->flags = flags;
        return *existing;
    }
    properties_.push_back(Property{name, value, nullptr, nullptr, flags});
    if (index_)
        index_->try_emplace(name->folded(), static_cast<std::uint32_t>(properties_.size() - 1));
    else if (properties_.size() > kIndexThreshold)
        reindex();
    return properties_.back();
}

bool Object::removeOwn(const String* name, bool caseSensitive)
{
    Property* property = findOwn(name, caseSensitive);
    if (!property)
        return false;
    properties_.erase(properties_.begin() + (property - properties_.data()));
    if (index_)
        reindex();
    return true;
}

void Object::reindex()
{
    if (properties_.size() <= kIndexThreshold) {
        index_.reset();
        return;
    }
    if (!index_)
        index_ = std::make_unique<std::unordered_map<const String*, std::uint32_t>>();
    index_->clear();
    for (std::size_t i = 0; i < properties_.size(); ++i)
        index_->try_emplace(properties_[i].name->folded(), static_cast<std::uint32_t>(i));
}

bool Object::getVirtual(Machine&, const String*, Value&) { return false; }
bool Object::setVirtual(Machine&, const String*, const Value&) { return false; }
bool Object::removeVirtual(Machine&, const String*) { return false; }
void Object::listVirtual(Machine&, std::vector<const String*>&) {}

void Object::trace(Tracer& tracer) const
{
    proto_.trace(tracer);
    primitive.trace(tracer);
    for (const Object* interface : interfaces)
        tracer.mark(interface);
    for (const Property& property : properties_) {
        tracer.mark(property.name);
        property.value.trace(tracer);
        tracer.mark(property.getter);
        tracer.mark(property.setter);
    }
    for (const Watch& watch : watches_) {
        tracer.mark(watch.name);
        tracer.mark(watch.callback);
        watch.data.trace(tracer);
    }
}

std::size_t Object::extraBytes() const
{
    std::size_t bytes = properties_.capacity() * sizeof(Property) + watches_.capacity() * sizeof(Watch);
    if (index_)
        bytes += index_->size() * 32;
    return bytes;
}

void Scope::trace(Tracer& tracer) const
{
    tracer.mark(parent);
    tracer.mark(object);
}

void ConstantPool::trace(Tracer& tracer) const
{
    for (const String* s : strings)
        tracer.mark(s);
}

void Function::trace(Tracer& tracer) const
{
    Object::trace(tracer);
    tracer.mark(scope);
    tracer.mark(constants);
    tracer.mark(base);
    for (const String* name : parameterNames)
        tracer.mark(name);
}

}
