#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "movie/script/Machine.h"
#include "movie/script/MachineImpl.h"
#include "movie/script/TargetPath.h"

namespace movie::script {

// DefineFunction2's flags: what it preloads into registers and what it suppresses.
enum Function2Flag : std::uint16_t {
    PreloadThis = 0x001,
    SuppressThis = 0x002,
    PreloadArguments = 0x004,
    SuppressArguments = 0x008,
    PreloadSuper = 0x010,
    SuppressSuper = 0x020,
    PreloadRoot = 0x040,
    PreloadParent = 0x080,
    PreloadGlobal = 0x100,
};

// Reads the fields of one action's payload; reading past its end gives zeros, so a
// truncated action never reads outside its bytes.
class ActionReader {
public:
    explicit ActionReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32();
    float f32();
    double f64();
    // A NUL-terminated string, or the rest of the payload when the NUL is missing.
    std::string_view string();
    bool atEnd() const { return at_ >= bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Runs the actions of one frame. Each action code has one handler; With and Try run
// their blocks through run() again, bounded to the block's bytes.
struct Interpreter {
    Interpreter(Machine& machine, Frame& frame);

    // Runs actions while the program counter stays within [begin, end).
    void run(std::size_t begin, std::size_t end);

    Machine& machine;
    Machine::Impl& impl;
    Frame& frame;
    const Names& names;
    // The payload of the action being run, and where the next one starts.
    std::span<const std::uint8_t> payload;

    // The value stack, as this frame sees it: popping past its bottom gives undefined.
    void push(const Value& value) { impl.stack.push_back(value); }
    Value pop();
    Value& top();
    std::size_t depth() const { return impl.stack.size() - frame.stackBase; }
    // Pushes the result of a comparison or a test: a boolean in every version, which
    // version 4 shows as 1 or 0.
    void pushTruth(bool truth);
    Value& reg(std::size_t index);
    // A function's activation object, made and put on the scope chain on first use.
    Object* activation();
    Object* argumentsObject();
    // Whether this, super or arguments (the preload and suppress bits given) can be
    // named in the running code.
    bool byName(std::uint16_t flags) const;
    const String* popName();
    const String* nameOf(const Value& value);
    // Pops a count and then that many values, first popped first.
    void popArguments(std::vector<Value>& out);
    void jumpTo(std::ptrdiff_t offset);

    // Variables and paths.
    Value getVariable(const String* name);
    void setVariable(const String* name, const Value& value);
    // `holder`, when given, is set to the scope object the name was found on.
    bool findVariable(const String* name, Value& out, Object** holder = nullptr);
    Value specialVariable(const String* name, bool& found);
    Object* localScopeObject();
    void defineLocal(const String* name, const Value& value);
    Object* timelineScopeObject();
    // The clip or object a variable's target path names, its first name looked up in
    // scope; null when none. Of several, the first that has `variable` when one is given.
    Object* resolvePath(std::string_view path, const String* variable = nullptr);
    // The clip a clip action's target names: a clip itself, anything else as a path.
    Object* resolveTarget(const Value& target);
    // Where paths start: the current target, or the root while tellTarget names nothing.
    Object* pathBase() const;
    Object* walkSteps(Object* current, std::span<const PathStep> steps);
    Object* pathStep(Object* from, std::string_view name);
    // For "target:name" and "a.b.name": the object the target names (null when none) and
    // the variable's own name. False for names without ":" or ".".
    bool splitPathVariable(const String* path, Object*& holder, const String*& variable, bool reading);
    // SetVariable of "target:name" and "a.b.name"; false for other names.
    bool setPathVariable(const String* name, const Value& value);
    Object* scopeObject(const Scope& scope) const;

    // Calls.
    Value callValue(const Value& function, const Value& self, std::span<const Value> args, Object* home);
    Value callMember(const Value& object, const String* name, std::span<const Value> args);
    Value callSuper(SuperObject& super, std::span<const Value> args);
    Function* defineFunction(std::shared_ptr<FunctionCode> code);

    // Handlers, one per action code (in the order of the SWF versions that brought them).
    void actionEnd();
    void actionNextFrame();
    void actionPreviousFrame();
    void actionPlay();
    void actionStop();
    void actionToggleQuality();
    void actionStopSounds();
    void actionAdd();
    void actionSubtract();
    void actionMultiply();
    void actionDivide();
    void actionEquals();
    void actionLess();
    void actionAnd();
    void actionOr();
    void actionNot();
    void actionStringEquals();
    void actionStringLength();
    void actionStringExtract();
    void actionPop();
    void actionToInteger();
    void actionGetVariable();
    void actionSetVariable();
    void actionSetTarget2();
    void actionStringAdd();
    void actionGetProperty();
    void actionSetProperty();
    void actionCloneSprite();
    void actionRemoveSprite();
    void actionTrace();
    void actionStartDrag();
    void actionEndDrag();
    void actionStringLess();
    void actionThrow();
    void actionCastOp();
    void actionImplementsOp();
    void actionRandomNumber();
    void actionMBStringLength();
    void actionCharToAscii();
    void actionAsciiToChar();
    void actionGetTime();
    void actionMBStringExtract();
    void actionMBCharToAscii();
    void actionMBAsciiToChar();
    void actionDelete();
    void actionDelete2();
    void actionDefineLocal();
    void actionCallFunction();
    void actionReturn();
    void actionModulo();
    void actionNewObject();
    void actionDefineLocal2();
    void actionInitArray();
    void actionInitObject();
    void actionTypeOf();
    void actionTargetPath();
    void actionEnumerate();
    void actionAdd2();
    void actionLess2();
    void actionEquals2();
    void actionToNumber();
    void actionToString();
    void actionPushDuplicate();
    void actionStackSwap();
    void actionGetMember();
    void actionSetMember();
    void actionIncrement();
    void actionDecrement();
    void actionCallMethod();
    void actionNewMethod();
    void actionInstanceOf();
    void actionEnumerate2();
    void actionBitAnd();
    void actionBitOr();
    void actionBitXor();
    void actionBitLShift();
    void actionBitRShift();
    void actionBitURShift();
    void actionStrictEquals();
    void actionGreater();
    void actionStringGreater();
    void actionExtends();
    void actionGotoFrame();
    void actionGetUrl();
    void actionStoreRegister();
    void actionConstantPool();
    void actionStrictMode();
    void actionWaitForFrame();
    void actionSetTarget();
    void actionGotoLabel();
    void actionWaitForFrame2();
    void actionDefineFunction2();
    void actionTry();
    void actionWith();
    void actionPush();
    void actionJump();
    void actionGetUrl2();
    void actionDefineFunction();
    void actionIf();
    void actionCall();
    void actionGotoFrame2();

private:
    void skipActions(int count);
    bool frameLoaded(double wanted, double highest);
    void gotoFrameFrom(Object* clip, int frameIndex, int bias, bool play);
    void stopIfTimelineRemoved();
    void dropAbove(std::size_t depth);
    void enumerateInto(Object* object);
    void setTargetTo(Object* target);
    bool compareStrings(bool (*test)(std::string_view, std::string_view));
    void gotoFrameValue(const Value& frameValue, bool play, int bias);
};

using ActionHandler = void (Interpreter::*)();
// The handler of each action code; null for codes the machine does not know.
const ActionHandler* actionHandlers();

}
