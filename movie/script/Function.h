#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "movie/script/Object.h"

namespace movie::script {

class Machine;

// How a native function of our library is called: `self` is `this`, `constructing`
// tells `new Array(3)` from `Array(3)` (for `new`, self is the fresh object).
struct Call {
    Machine& machine;
    Value self;
    std::span<const Value> args;
    Object* callee = nullptr;
    bool constructing = false;
    // Set by a native constructor that refuses its arguments: `new` then gives undefined.
    bool refused = false;

    Value arg(std::size_t i) const { return i < args.size() ? args[i] : Value(); }
};

using Native = Value (*)(Call& call);

// The constant pool in force where a body runs, as atoms.
struct ConstantPool final : public Cell {
    std::vector<const String*> strings;
    void trace(Tracer& tracer) const override;
    std::size_t extraBytes() const override { return strings.capacity() * sizeof(const String*); }
};

// The body of a DefineFunction or DefineFunction2: bytecode inside the movie's bytes,
// which outlive every function of the machine.
struct FunctionCode {
    struct Parameter {
        std::string name;
        std::uint8_t reg = 0;  // 0: passed as a local variable
    };
    std::string name;
    std::span<const std::uint8_t> body;
    std::vector<Parameter> parameters;
    int registerCount = 0;
    std::uint16_t flags = 0;  // DefineFunction2's preload and suppress flags
    bool isFunction2 = false;
    int version = 0;  // of the movie that defined it
};

// A function object: native (`native`), or a script function closing over `scope`.
class Function final : public Object {
public:
    Function(Object* proto, Native native) : Object(proto, ObjectKind::Function), native(native) {}
    Function(Object* proto, std::shared_ptr<const FunctionCode> code, Scope* scope, ConstantPool* constants)
        : Object(proto, ObjectKind::Function), code(std::move(code)), scope(scope), constants(constants)
    {
    }

    Native native = nullptr;
    // What `new` runs for a native constructor whose call differs; null: `native` does both.
    Native constructor = nullptr;
    std::shared_ptr<const FunctionCode> code;
    Scope* scope = nullptr;
    ConstantPool* constants = nullptr;
    // The timeline a script function was defined on: its `this` when called bare, and
    // where timeline actions inside it act.
    Object* base = nullptr;
    // The code's parameter names as atoms, made once when the function is defined.
    std::vector<const String*> parameterNames;

    void trace(Tracer& tracer) const override;
};

}
