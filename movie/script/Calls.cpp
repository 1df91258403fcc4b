#include "movie/script/Machine.h"
#include "movie/script/MachineImpl.h"

namespace movie::script {

Machine::CallLevel::CallLevel(Machine& machine) : depth_(machine.impl_->depth)
{
    if (depth_ >= machine.maxCallDepth())
        throw Abort{Abort::Reason::Recursion};
    ++depth_;
}

Machine::CallLevel::~CallLevel()
{
    --depth_;
}

Function* Machine::asFunction(const Value& value)
{
    Object* object = value.asObject();
    if (!object || object->kind() != ObjectKind::Function)
        return nullptr;
    return static_cast<Function*>(object);
}

Value Machine::call(const Value& function, const Value& self, std::span<const Value> args)
{
    return invoke(asFunction(function), self, args, nullptr);
}

Value Machine::invoke(Function* function, const Value& self, std::span<const Value> args, Object* home,
                      Entry entry)
{
    if (!function)
        return {};
    CallLevel level(*this);
    if (function->native) {
        Call call{*this, self, args, function, false};
        return function->native(call);
    }
    if (function->code)
        return runFunction(*function, self, args, home, entry);
    return {};
}

Value Machine::callMethod(const Value& self, const String* name, std::span<const Value> args)
{
    return call(get(self, name), self, args);
}

Value Machine::construct(const Value& constructor, std::span<const Value> args)
{
    return constructWith(asFunction(constructor), args);
}

Value Machine::constructWith(Function* function, std::span<const Value> args)
{
    if (!function)
        return {};
    const Names& names = impl_->names;
    Object* self = heap_.make<Object>(get(function, names.prototype).asObject());
    self->put(names.hiddenConstructor, function, DontEnum);
    if (version_ <= 6)
        self->put(names.constructor, function, DontEnum);
    CallLevel level(*this);
    if (function->native || function->constructor) {
        Call call{*this, self, args, function, true};
        const Value made = (function->constructor ? function->constructor : function->native)(call);
        if (call.refused)
            return {};
        return made.isObject() ? made : Value(self);
    }
    if (function->code)
        runFunction(*function, self, args, nullptr, Entry::New);
    return self;
}

Object* Machine::currentTimeline() const
{
    return impl_->top ? impl_->top->timeline : nullptr;
}

bool Machine::constructing() const
{
    for (const Frame* frame = impl_->top; frame; frame = frame->caller) {
        if (frame->callee)
            return frame->constructing;
    }
    return false;
}

bool Machine::implements(Object* prototype, Object* wanted, int depth)
{
    // An interface's own prototype counts, and the interfaces it implements in turn,
    // but not what its prototype inherits; a getter on `prototype` is not run.
    if (depth > kMaxCallDepth)
        return false;
    for (Object* interface : prototype->interfaces) {
        const Property* own = interface->findOwn(impl_->names.prototype, caseSensitive());
        Object* declared = own && !own->isAccessor() ? own->value.asObject() : nullptr;
        if (declared == wanted || (declared && implements(declared, wanted, depth + 1)))
            return true;
    }
    return false;
}

bool Machine::inherits(Object* object, Object* prototype)
{
    int hops = 0;
    for (Object* holder = object->proto(); holder && hops < 256; holder = holder->proto(), ++hops) {
        if (holder == prototype || implements(holder, prototype, 0))
            return true;
    }
    return false;
}

Object* Machine::objectByConstructor(const Value& value)
{
    if (Object* object = value.asObject())
        return object;
    const char* name = value.isString()    ? "String"
                       : value.isNumber()  ? "Number"
                       : value.isBoolean() ? "Boolean"
                                           : nullptr;
    if (!name)
        return nullptr;
    return construct(get(realm_.global, name), {&value, 1}).asObject();
}

bool Machine::instanceOf(const Value& value, const Value& constructor)
{
    // A primitive is no instance, and its class is not even looked at.
    Object* object = value.asObject();
    if (!object)
        return false;
    Object* function = objectByConstructor(constructor);
    if (!function)
        return false;
    // Only a prototype stored on the class itself counts: no getter runs, none is
    // inherited, and version flags do not hide it. A clip is no prototype.
    const Property* own = function->findOwn(impl_->names.prototype, caseSensitive());
    Object* prototype = objectByConstructor(own && !own->isAccessor() ? own->value : Value());
    return prototype && prototype->kind() != ObjectKind::Clip && inherits(object, prototype);
}

}
