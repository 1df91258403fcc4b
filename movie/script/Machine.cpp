#include "movie/script/Machine.h"

#include "movie/script/ArrayObject.h"
#include "movie/script/MachineImpl.h"
#include "movie/script/library/Library.h"

namespace movie::script {

Names::Names(Atoms& atoms, Heap& heap)
    : proto(atoms.intern(heap, "__proto__")),
      prototype(atoms.intern(heap, "prototype")),
      constructor(atoms.intern(heap, "constructor")),
      hiddenConstructor(atoms.intern(heap, "__constructor__")),
      length(atoms.intern(heap, "length")),
      resolve(atoms.intern(heap, "__resolve")),
      toString(atoms.intern(heap, "toString")),
      valueOf(atoms.intern(heap, "valueOf")),
      thisName(atoms.intern(heap, "this")),
      arguments(atoms.intern(heap, "arguments")),
      super(atoms.intern(heap, "super")),
      global(atoms.intern(heap, "_global")),
      root(atoms.intern(heap, "_root")),
      parent(atoms.intern(heap, "_parent")),
      callee(atoms.intern(heap, "callee")),
      caller(atoms.intern(heap, "caller"))
{
}

void Names::trace(Tracer& tracer) const
{
    for (const String* name : {proto, prototype, constructor, hiddenConstructor, length, resolve, toString,
                               valueOf, thisName, arguments, super, global, root, parent, callee, caller})
        tracer.mark(name);
}

void Frame::trace(Tracer& tracer) const
{
    tracer.mark(scope);
    self.trace(tracer);
    tracer.mark(timeline);
    tracer.mark(target);
    tracer.mark(constants);
    tracer.mark(callee);
    tracer.mark(activation);
    for (const Value& arg : args)
        arg.trace(tracer);
    tracer.mark(arguments);
    tracer.mark(home);
    result.trace(tracer);
}

void Realm::trace(Tracer& tracer) const
{
    for (const Object* object : {global, objectPrototype, functionPrototype, arrayPrototype, stringPrototype,
                                 numberPrototype, booleanPrototype, datePrototype, errorPrototype,
                                 arrayConstructor, objectConstructor})
        tracer.mark(object);
}

Machine::Machine(MachineHost& host, int version, std::size_t heapBudget)
    : host_(host), version_(version), heap_(heapBudget), impl_(std::make_unique<Impl>(heap_))
{
    empty_ = atom("");
    realm_.objectPrototype = heap_.make<Object>(nullptr);
    realm_.functionPrototype = heap_.make<Object>(realm_.objectPrototype);
    for (Object** prototype : {&realm_.arrayPrototype, &realm_.stringPrototype, &realm_.numberPrototype,
                               &realm_.booleanPrototype, &realm_.datePrototype, &realm_.errorPrototype})
        *prototype = heap_.make<Object>(realm_.objectPrototype);
    // The global object is bare: no prototype, so not even valueOf.
    realm_.global = heap_.make<Object>(nullptr);
    impl_->globalScope = heap_.make<Scope>(nullptr, realm_.global, Scope::Kind::Global);
    installLibrary(*this);
}

Machine::~Machine() = default;

const String* Machine::atom(std::string_view text)
{
    return impl_->atoms.intern(heap_, text);
}

const String* Machine::string(std::string text)
{
    if (text.empty())
        return empty_;
    return heap_.make<String>(std::move(text));
}

Object* Machine::newObject()
{
    return heap_.make<Object>(realm_.objectPrototype);
}

Object* Machine::newArray(std::span<const Value> elements)
{
    auto* array = heap_.make<ArrayObject>(realm_.arrayPrototype);
    array->elements().assign(elements.begin(), elements.end());
    heap_.recharge(*array);
    return array;
}

Function* Machine::newNative(Native native, Object* prototype)
{
    Function* function = heap_.make<Function>(realm_.functionPrototype, native);
    if (prototype) {
        function->put(impl_->names.prototype, prototype, DontEnum | DontDelete);
        prototype->put(impl_->names.constructor, function, DontEnum);
    }
    return function;
}

Function* Machine::defineMethod(Object* target, std::string_view name, Native native, std::uint32_t flags)
{
    Function* function = newNative(native);
    target->put(atom(name), function, flags);
    heap_.recharge(*target);
    return function;
}

void Machine::resetActionBudget(std::size_t actions)
{
    actionsLeft_ = actions;
    if (!impl_->top)
        impl_->stack.clear();
}

void Machine::throwValue(const Value& value)
{
    throw Thrown{value};
}

void Machine::collect(const std::function<void(Tracer&)>& extraRoots)
{
    heap_.collect(
        [&](Tracer& tracer) {
            realm_.trace(tracer);
            tracer.mark(empty_);
            impl_->names.trace(tracer);
            for (const Timer& timer : timers_) {
                timer.function.trace(tracer);
                tracer.mark(timer.method);
                for (const Value& arg : timer.args)
                    arg.trace(tracer);
            }
            for (const Value& value : impl_->stack)
                value.trace(tracer);
            if (impl_->pendingThrow)
                impl_->pendingThrow->trace(tracer);
            for (const Value& value : impl_->registers)
                value.trace(tracer);
            tracer.mark(impl_->globalScope);
            for (const Frame* frame = impl_->top; frame; frame = frame->caller)
                frame->trace(tracer);
            if (extraRoots)
                extraRoots(tracer);
            if (hostRoots_)
                hostRoots_(tracer);
        },
        [&] { impl_->atoms.dropUnmarked(); });
}

void Machine::collectAtSafePoint()
{
    const Impl& impl = *impl_;
    const Frame* frame = impl.top;
    // Anything deeper may have values in native locals that are no roots.
    if (!hostRoots_ || !frame || frame->caller || frame->callee || impl.depth > 0 || impl.blockDepth > 0 ||
        !impl.runningAccessors.empty() || !impl.runningWatches.empty())
        return;
    collect(nullptr);
}

}
