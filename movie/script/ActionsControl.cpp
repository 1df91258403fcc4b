#include <optional>

#include "movie/script/Interpreter.h"
#include "movie/script/Text.h"

namespace movie::script {

namespace {

// With and Try blocks nest on the native stack; deeper nesting is hostile code.
constexpr int kMaxBlockDepth = 128;

enum PushType : std::uint8_t {
    PushString = 0,
    PushFloat = 1,
    PushNull = 2,
    PushUndefined = 3,
    PushRegister = 4,
    PushBoolean = 5,
    PushDouble = 6,
    PushInteger = 7,
    PushConstant8 = 8,
    PushConstant16 = 9,
};

enum TryFlag : std::uint8_t {
    HasCatch = 1,
    HasFinally = 2,
    CatchInRegister = 4,
};

// A string of the action's payload, in the text encoding of the movie's version.
const String* movieText(Machine& machine, std::string_view bytes, int version)
{
    return isAscii(bytes) ? machine.atom(bytes) : machine.atom(decodeMovieText(bytes, version));
}

class BlockLevel {
public:
    explicit BlockLevel(int& depth) : depth_(depth)
    {
        if (depth_ >= kMaxBlockDepth)
            throw Abort{Abort::Reason::Recursion};
        ++depth_;
    }
    ~BlockLevel() { --depth_; }
    BlockLevel(const BlockLevel&) = delete;
    BlockLevel& operator=(const BlockLevel&) = delete;

private:
    int& depth_;
};

}

void Interpreter::actionEnd()
{
    frame.pc = frame.code.size();
    frame.returned = true;
}

void Interpreter::actionReturn()
{
    frame.result = pop();
    frame.returned = true;
}

void Interpreter::actionPush()
{
    ActionReader reader(payload);
    while (!reader.atEnd()) {
        const std::uint8_t type = reader.u8();
        switch (type) {
        case PushString:
            push(movieText(machine, reader.string(), frame.version));
            break;
        case PushFloat:
            push(static_cast<double>(reader.f32()));
            break;
        case PushNull:
            push(Value::null());
            break;
        case PushUndefined:
            push(Value());
            break;
        case PushRegister:
            push(reg(reader.u8()));
            break;
        case PushBoolean:
            push(reader.u8() != 0);
            break;
        case PushDouble:
            push(reader.f64());
            break;
        case PushInteger:
            push(static_cast<double>(static_cast<std::int32_t>(reader.u32())));
            break;
        case PushConstant8:
        case PushConstant16: {
            const std::size_t index = type == PushConstant8 ? reader.u8() : reader.u16();
            const ConstantPool* pool = frame.constants;
            push(pool && index < pool->strings.size() ? Value(pool->strings[index]) : Value());
            break;
        }
        default:
            // An unknown type leaves the rest of the payload unreadable.
            return;
        }
    }
}

void Interpreter::actionConstantPool()
{
    ActionReader reader(payload);
    const std::uint16_t count = reader.u16();
    ConstantPool* pool = machine.heap().make<ConstantPool>();
    frame.constants = pool;
    pool->strings.reserve(count);
    for (std::uint16_t i = 0; i < count && !reader.atEnd(); ++i)
        pool->strings.push_back(movieText(machine, reader.string(), frame.version));
    machine.heap().recharge(*pool);
}

void Interpreter::actionJump()
{
    jumpTo(ActionReader(payload).i16());
}

void Interpreter::actionIf()
{
    const std::int16_t offset = ActionReader(payload).i16();
    if (machine.toBoolean(pop()))
        jumpTo(offset);
}

void Interpreter::actionStoreRegister()
{
    reg(ActionReader(payload).u8()) = top();
}

void Interpreter::actionStrictMode()
{
}

void Interpreter::actionWith()
{
    const std::size_t size = ActionReader(payload).u16();
    const std::size_t begin = frame.pc;
    const std::size_t end = std::min(begin + size, frame.code.size());
    Object* object = machine.toObject(pop());
    // with(undefined) and with(null) skip their block.
    if (!object) {
        frame.pc = end;
        return;
    }
    BlockLevel level(impl.blockDepth);
    // A function's locals go below the with() object in the chain.
    if (frame.callee)
        activation();
    Scope* outer = frame.scope;
    frame.scope = machine.heap().make<Scope>(outer, object, Scope::Kind::With);
    struct Restore {
        Frame& frame;
        Scope* scope;
        ~Restore() { frame.scope = scope; }
    } restore{frame, outer};
    run(begin, end);
}

void Interpreter::actionThrow()
{
    throw Thrown{pop()};
}

// A throw drops what the block pushed, but not what it popped of the values before it.
void Interpreter::dropAbove(std::size_t depth)
{
    if (impl.stack.size() > std::max(depth, frame.stackBase))
        impl.stack.resize(std::max(depth, frame.stackBase));
}

void Interpreter::actionTry()
{
    ActionReader reader(payload);
    const std::uint8_t flags = reader.u8();
    const std::size_t trySize = reader.u16();
    const std::size_t catchSize = reader.u16();
    const std::size_t finallySize = reader.u16();
    const std::uint8_t catchRegister = (flags & CatchInRegister) ? reader.u8() : 0;
    const String* catchName = (flags & CatchInRegister) ? nullptr : movieText(machine, reader.string(), frame.version);

    const std::size_t size = frame.code.size();
    const std::size_t tryBegin = frame.pc;
    const std::size_t catchBegin = std::min(tryBegin + trySize, size);
    const std::size_t finallyBegin = std::min(catchBegin + ((flags & HasCatch) ? catchSize : 0), size);
    const std::size_t end = std::min(finallyBegin + ((flags & HasFinally) ? finallySize : 0), size);

    BlockLevel level(impl.blockDepth);
    const std::size_t stackDepth = impl.stack.size();
    std::optional<Thrown> pending;
    try {
        run(tryBegin, catchBegin);
    } catch (const Thrown& thrown) {
        pending = thrown;
        dropAbove(stackDepth);
        frame.pc = catchBegin;
    }
    if (pending && (flags & HasCatch)) {
        const Value error = pending->value;
        pending.reset();
        if (flags & CatchInRegister)
            reg(catchRegister) = error;
        else
            setVariable(catchName, error);
        try {
            run(catchBegin, finallyBegin);
        } catch (const Thrown& thrown) {
            pending = thrown;
            dropAbove(stackDepth);
        }
    }
    // Where the blocks left to: their end, or a jump or return out of them.
    const bool leftEarly = frame.returned || (frame.pc != catchBegin && frame.pc != finallyBegin);
    const std::size_t exit = frame.pc;
    const bool returned = frame.returned;
    const Value result = frame.result;
    if (flags & HasFinally) {
        frame.returned = false;
        frame.pc = finallyBegin;
        run(finallyBegin, end);
        // A finally block that returns or jumps away overrides what was pending.
        if (frame.returned || frame.pc != end)
            return;
    }
    if (pending)
        throw *pending;
    frame.returned = returned;
    frame.result = result;
    frame.pc = leftEarly ? exit : end;
}

}
