#include "movie/script/Interpreter.h"

namespace movie::script {

namespace {

// The body that follows a DefineFunction action, cut to the code that is there.
std::span<const std::uint8_t> bodyAfter(Frame& frame, std::size_t size)
{
    const std::size_t begin = frame.pc;
    const std::size_t end = std::min(begin + size, frame.code.size());
    frame.pc = end;
    return frame.code.subspan(begin, end - begin);
}

bool inWith(const Scope* scope, const Object* object)
{
    for (; scope; scope = scope->parent) {
        if (scope->kind == Scope::Kind::With && scope->object == object)
            return true;
    }
    return false;
}

}

Function* Interpreter::defineFunction(std::shared_ptr<FunctionCode> code)
{
    code->version = frame.version;
    // The new function closes over this call's locals, so they must exist now.
    if (frame.callee)
        activation();
    Heap& heap = machine.heap();
    Function* function = heap.make<Function>(machine.realm().functionPrototype, std::move(code), frame.scope,
                                             frame.constants);
    function->base = frame.timeline;
    for (const FunctionCode::Parameter& parameter : function->code->parameters)
        function->parameterNames.push_back(machine.atom(parameter.name));
    Object* prototype = machine.newObject();
    prototype->put(names.constructor, function, DontEnum);
    function->put(names.prototype, prototype, DontEnum | DontDelete);
    heap.recharge(*function);
    const std::string& name = function->code->name;
    if (name.empty()) {
        push(function);
    } else {
        defineLocal(machine.atom(name), function);
    }
    return function;
}

void Interpreter::actionDefineFunction()
{
    ActionReader reader(payload);
    auto code = std::make_shared<FunctionCode>();
    code->name = reader.string();
    const std::uint16_t count = reader.u16();
    for (std::uint16_t i = 0; i < count && !reader.atEnd(); ++i)
        code->parameters.push_back({std::string(reader.string()), 0});
    code->body = bodyAfter(frame, reader.u16());
    defineFunction(std::move(code));
}

void Interpreter::actionDefineFunction2()
{
    ActionReader reader(payload);
    auto code = std::make_shared<FunctionCode>();
    code->isFunction2 = true;
    code->name = reader.string();
    const std::uint16_t count = reader.u16();
    code->registerCount = reader.u8();
    code->flags = reader.u16();
    for (std::uint16_t i = 0; i < count && !reader.atEnd(); ++i) {
        const std::uint8_t reg = reader.u8();
        code->parameters.push_back({std::string(reader.string()), reg});
    }
    code->body = bodyAfter(frame, reader.u16());
    defineFunction(std::move(code));
}

Value Interpreter::callValue(const Value& function, const Value& self, std::span<const Value> args, Object* home)
{
    return machine.invoke(Machine::asFunction(function), self, args, home);
}

Value Interpreter::callMember(const Value& object, const String* name, std::span<const Value> args)
{
    Object* target = object.asObject();
    if (target && target->kind() == ObjectKind::Super) {
        auto* super = static_cast<SuperObject*>(target);
        if (name->view().empty())
            return callSuper(*super, args);
        Object* holder = nullptr;
        const Value method = machine.findMethod(super->proto(), name, holder);
        return callValue(method, super->primitive, args, holder);
    }
    // A method with no name is the object itself, called with no `this` at all.
    if (name->view().empty())
        return machine.invoke(Machine::asFunction(object), Value(), args, nullptr, Machine::Entry::CallWithoutThis);
    if (!target) {
        const Value method = machine.get(object, name);
        return callValue(method, object, args, nullptr);
    }
    // `super` in the method starts above this's prototype, wherever the method was found.
    return callValue(machine.get(target, name), object, args, nullptr);
}

Value Interpreter::callSuper(SuperObject& super, std::span<const Value> args)
{
    // super(...): the constructor the class's prototype was made by; __resolve is not asked.
    Value constructor;
    if (super.home)
        machine.lookup(super.home, names.hiddenConstructor, super.home, constructor);
    return callValue(constructor, super.primitive, args, super.proto());
}

void Interpreter::actionCallFunction()
{
    const String* name = popName();
    std::vector<Value> args;
    popArguments(args);
    // "a.b.f" and "target:f" run on the object the path names.
    Object* holder = nullptr;
    const String* variable = nullptr;
    if (splitPathVariable(name, holder, variable, true)) {
        push(callValue(holder ? machine.get(holder, variable) : Value(), holder, args, nullptr));
        return;
    }
    Value function;
    if (!findVariable(name, function, &holder))
        function = getVariable(name);
    Object* object = function.asObject();
    if (object && object->kind() == ObjectKind::Super) {
        push(callSuper(*static_cast<SuperObject*>(object), args));
        return;
    }
    // A function found on a with() object runs on it, and so does a native found on a
    // timeline (addProperty() on the clip); from version 6 one kept in a caller's local runs
    // on that caller's activation. Other script functions called bare run on the timeline
    // they were defined on.
    const bool native = object && object->kind() == ObjectKind::Function && static_cast<Function*>(object)->native;
    const bool onObject = holder && holder->kind() != ObjectKind::Activation && holder != machine.realm().global;
    const bool onHolder = (onObject && (native || inWith(frame.scope, holder))) ||
                          (frame.version >= 6 && holder && holder->kind() == ObjectKind::Activation);
    const Function* callee = Machine::asFunction(function);
    frame.lendsTimeline = frame.version < 6 && !onHolder && callee && !callee->native;
    push(callValue(function, onHolder ? Value(holder) : Value(), args, nullptr));
    frame.lendsTimeline = false;
    stopIfTimelineRemoved();
}

void Interpreter::stopIfTimelineRemoved()
{
    // Code whose clip a call took off the stage goes no further, though its callers do.
    if (frame.timeline && machine.host().clipRemoved(frame.timeline)) {
        frame.result = Value();
        frame.returned = true;
    }
}

void Interpreter::actionCallMethod()
{
    const Value name = pop();
    const Value object = pop();
    std::vector<Value> args;
    popArguments(args);
    push(callMember(object, name.isUndefined() ? machine.emptyString() : nameOf(name), args));
    if (!object.isNullish())
        stopIfTimelineRemoved();
}

void Interpreter::actionNewObject()
{
    const String* name = popName();
    std::vector<Value> args;
    popArguments(args);
    push(machine.construct(getVariable(name), args));
    stopIfTimelineRemoved();
}

void Interpreter::actionNewMethod()
{
    const Value name = pop();
    const Value object = pop();
    std::vector<Value> args;
    popArguments(args);
    const String* method = name.isUndefined() ? machine.emptyString() : nameOf(name);
    push(machine.construct(method->view().empty() ? object : machine.get(object, method), args));
    if (!object.isNullish())
        stopIfTimelineRemoved();
}

void Interpreter::actionInstanceOf()
{
    const Value constructor = pop();
    const Value object = pop();
    pushTruth(machine.instanceOf(object, constructor));
}

void Interpreter::actionCastOp()
{
    const Value object = pop();
    const Value constructor = pop();
    // The platform makes an object of a primitive first, though only objects pass.
    machine.objectByConstructor(object);
    push(machine.instanceOf(object, constructor) ? object : Value::null());
}

void Interpreter::actionImplementsOp()
{
    Object* constructor = pop().asObject();
    std::vector<Value> interfaces;
    popArguments(interfaces);
    Object* prototype = constructor ? machine.get(constructor, names.prototype).asObject() : nullptr;
    // A class implements its interfaces once; a second ImplementsOp is ignored.
    if (!prototype || !prototype->interfaces.empty())
        return;
    for (const Value& interface : interfaces) {
        if (Object* object = interface.asObject())
            prototype->interfaces.push_back(object);
    }
}

void Interpreter::actionExtends()
{
    Object* superclass = pop().asObject();
    Object* subclass = pop().asObject();
    if (!superclass || !subclass)
        return;
    Object* prototype = machine.newObject();
    prototype->setProto(machine.get(superclass, names.prototype).asObject());
    prototype->put(names.hiddenConstructor, superclass, DontEnum);
    machine.set(subclass, names.prototype, prototype);
}

}
