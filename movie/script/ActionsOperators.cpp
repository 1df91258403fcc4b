/*
 * Arithmetic, logical, string and bitwise actions of the script interpreter, plus the plain stack
 * operations. Each one pops its operands from the frame's stack, converts them with the machine's
 * conversions (toNumber, toBoolean, toString, toInt32, toPrimitive) and pushes one result, with
 * truth values going through pushTruth. Some results depend on frame.version, and every MB action
 * forwards to its single-byte form.
 */
#include <cmath>
#include <limits>
#include <string>

#include "movie/script/Interpreter.h"
#include "movie/script/Text.h"

namespace movie::script {

namespace {

// Pushed by CharToAscii for an empty string from version 5 on.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Encodes one UTF-16 code unit as UTF-8 text for AsciiToChar.
std::string utf8Of(char16_t unit)
{
    return fromUnits(std::u16string_view(&unit, 1));
}

}

// The platform converts the operands of each operator in its own order: the right
// one first for Subtract, Divide, Equals, Add2 and the string operators.
void Interpreter::actionAdd()
{
    // The right operand is popped first but converted last, so the left operand's conversion runs
    // before the right one's.
    const Value right = pop();
    const double a = machine.toNumber(pop());
    const double b = machine.toNumber(right);
    push(a + b);
}

void Interpreter::actionSubtract()
{
    // The right operand is converted before the left one is even popped, so its conversion runs
    // first.
    const double b = machine.toNumber(pop());
    const double a = machine.toNumber(pop());
    push(a - b);
}

void Interpreter::actionMultiply()
{
    const Value right = pop();
    const double a = machine.toNumber(pop());
    const double b = machine.toNumber(right);
    push(a * b);
}

void Interpreter::actionDivide()
{
    const double b = machine.toNumber(pop());
    const double a = machine.toNumber(pop());
    // Version 4 players showed division by zero as this text.
    if (b == 0 && frame.version < 5)
        push(machine.atom("#ERROR#"));
    else
        push(a / b);
}

void Interpreter::actionModulo()
{
    const Value right = pop();
    const double a = machine.toNumber(pop());
    const double b = machine.toNumber(right);
    // std::fmod keeps the sign of the left operand: -7 and 3 give -1, and a right operand of 0
    // gives NaN.
    push(std::fmod(a, b));
}

void Interpreter::actionEquals()
{
    // The operands are compared only as numbers, so a NaN on either side pushes false.
    const double b = machine.toNumber(pop());
    const double a = machine.toNumber(pop());
    pushTruth(a == b);
}

void Interpreter::actionLess()
{
    const Value right = pop();
    const double a = machine.toNumber(pop());
    const double b = machine.toNumber(right);
    pushTruth(a < b);
}

void Interpreter::actionAnd()
{
    // Both operands are converted every time; nothing is short-circuited.
    const Value right = pop();
    const bool a = machine.toBoolean(pop());
    const bool b = machine.toBoolean(right);
    pushTruth(a && b);
}

void Interpreter::actionOr()
{
    const Value right = pop();
    const bool a = machine.toBoolean(pop());
    const bool b = machine.toBoolean(right);
    pushTruth(a || b);
}

void Interpreter::actionNot()
{
    pushTruth(!machine.toBoolean(pop()));
}

// Pops the right operand and converts it first, then hands the test the left and right texts in
// that order. string_view compares byte by byte, so "B" comes before "a".
bool Interpreter::compareStrings(bool (*test)(std::string_view, std::string_view))
{
    const String* b = machine.toString(pop());
    const String* a = machine.toString(pop());
    return test(a->view(), b->view());
}

void Interpreter::actionStringEquals()
{
    pushTruth(compareStrings([](std::string_view a, std::string_view b) { return a == b; }));
}

void Interpreter::actionStringLess()
{
    pushTruth(compareStrings([](std::string_view a, std::string_view b) { return a < b; }));
}

void Interpreter::actionStringGreater()
{
    pushTruth(compareStrings([](std::string_view a, std::string_view b) { return a > b; }));
}

void Interpreter::actionStringAdd()
{
    const String* b = machine.toString(pop());
    const String* a = machine.toString(pop());
    push(machine.string(a->text() + b->text()));
}

void Interpreter::actionStringLength()
{
    push(static_cast<double>(machine.toString(pop())->length()));
}

// Shares the single-byte action, so both count the same way.
void Interpreter::actionMBStringLength()
{
    actionStringLength();
}

void Interpreter::actionStringExtract()
{
    // Index and count wrap as 32-bit integers.
    const double count = machine.toInt32(pop());
    const double index = machine.toInt32(pop());
    const String* text = machine.toString(pop());
    const double length = static_cast<double>(text->length());
    // Indices count from 1; a negative count takes the rest.
    const double begin = std::clamp(index - 1, 0.0, length);
    // Worked through for "hello", index 2, count 3: begin is 1 and end is 4, giving "ell". An
    // index of 0 clamps begin to 0, and a count of 0 gives "".
    const double end = count < 0 ? length : std::clamp(begin + count, begin, length);
    push(machine.string(unitSlice(text->view(), text->ascii(), static_cast<std::size_t>(begin),
                                  static_cast<std::size_t>(end))));
}

void Interpreter::actionMBStringExtract()
{
    actionStringExtract();
}

void Interpreter::actionCharToAscii()
{
    // For an empty string, version 4 pushes 0 and later versions push NaN.
    const String* text = machine.toString(pop());
    if (text->view().empty()) {
        push(frame.version < 5 ? Value(0) : Value(kNaN));
        return;
    }
    // The code of the first unit; half of a pair reads as the replacement character.
    const char16_t unit = unitAt(text->view(), text->ascii(), 0);
    push(static_cast<double>(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit));
}

void Interpreter::actionMBCharToAscii()
{
    actionCharToAscii();
}

void Interpreter::actionAsciiToChar()
{
    // Only the low 16 bits are kept: 65601 & 0xFFFF is 65, giving "A". A code of 0 gives the empty
    // string, not a NUL character.
    const auto code = static_cast<char16_t>(machine.toInt32(pop()) & 0xFFFF);
    push(code == 0 ? machine.emptyString() : machine.string(utf8Of(code)));
}

void Interpreter::actionMBAsciiToChar()
{
    actionAsciiToChar();
}

void Interpreter::actionToInteger()
{
    // int() wraps as a 32-bit integer does.
    push(static_cast<double>(machine.toInt32(pop())));
}

void Interpreter::actionToNumber()
{
    push(machine.toNumber(pop()));
}

void Interpreter::actionToString()
{
    push(machine.toString(pop()));
}

void Interpreter::actionTypeOf()
{
    // The type name goes back as an interned atom.
    push(machine.atom(machine.typeOf(pop())));
}

void Interpreter::actionAdd2()
{
    const Value right = pop();
    const Value left = pop();
    // The right operand reaches toPrimitive before the left one does.
    Value b = machine.toPrimitive(right);
    Value a = machine.toPrimitive(left);
    // An operand whose valueOf gave an object is converted again from itself.
    if (a.isObject())
        a = left;
    if (b.isObject())
        b = right;
    // If either primitive is a string, the operands are joined as text, so 1 and "2" give "12".
    // Otherwise they are added as numbers.
    if (a.isString() || b.isString()) {
        const String* first = machine.toString(a);
        const String* second = machine.toString(b);
        // When one side is empty, the other side's String is pushed as it is and no new string is
        // built.
        if (first->view().empty())
            push(second);
        else if (second->view().empty())
            push(first);
        else
            push(machine.string(first->text() + second->text()));
        return;
    }
    push(machine.toNumber(a) + machine.toNumber(b));
}

void Interpreter::actionLess2()
{
    const Value b = pop();
    const Value a = pop();
    // lessThan's result is pushed directly, without going through pushTruth.
    push(machine.lessThan(a, b));
}

void Interpreter::actionGreater()
{
    const Value b = pop();
    const Value a = pop();
    // Greater swaps the operands: a > b is computed as b < a.
    push(machine.lessThan(b, a));
}

void Interpreter::actionEquals2()
{
    const Value b = pop();
    const Value a = pop();
    // Equals2 uses loose equality, while StrictEquals below uses strict equality.
    pushTruth(machine.looseEquals(a, b));
}

void Interpreter::actionStrictEquals()
{
    const Value b = pop();
    const Value a = pop();
    pushTruth(machine.strictlyEqual(a, b));
}

void Interpreter::actionIncrement()
{
    // toNumber converts first, so "5" becomes 6.
    push(machine.toNumber(pop()) + 1);
}

void Interpreter::actionDecrement()
{
    push(machine.toNumber(pop()) - 1);
}

void Interpreter::actionBitAnd()
{
    const Value right = pop();
    const std::int32_t a = machine.toInt32(pop());
    push(static_cast<double>(a & machine.toInt32(right)));
}

void Interpreter::actionBitOr()
{
    const Value right = pop();
    const std::int32_t a = machine.toInt32(pop());
    push(static_cast<double>(a | machine.toInt32(right)));
}

void Interpreter::actionBitXor()
{
    const Value right = pop();
    const std::int32_t a = machine.toInt32(pop());
    push(static_cast<double>(a ^ machine.toInt32(right)));
}

void Interpreter::actionBitLShift()
{
    const Value right = pop();
    const auto value = static_cast<std::uint32_t>(machine.toInt32(pop()));
    // Only the low five bits of the count are used, so a shift by 33 acts as a shift by 1.
    // Shifting as unsigned and casting back makes 1 << 31 come out as -2147483648.
    const std::uint32_t count = static_cast<std::uint32_t>(machine.toInt32(right)) & 31;
    push(static_cast<double>(static_cast<std::int32_t>(value << count)));
}

void Interpreter::actionBitRShift()
{
    const Value right = pop();
    // The value stays signed, so its sign bit is copied in from the left: -8 >> 1 gives -4.
    const std::int32_t value = machine.toInt32(pop());
    const std::uint32_t count = static_cast<std::uint32_t>(machine.toInt32(right)) & 31;
    // Movies up to version 8 get the result back as a signed number (-1 >>> 0 is -1).
    if (frame.version <= 8)
        push(static_cast<double>(static_cast<std::int32_t>(value >> count)));
    else
        push(static_cast<double>(value >> count));
}

void Interpreter::actionBitURShift()
{
    const Value right = pop();
    // The value is taken as unsigned so that zeros shift in from the left. From version 9, -1 >>>
    // 0 gives 4294967295.
    const auto value = static_cast<std::uint32_t>(machine.toInt32(pop()));
    const std::uint32_t count = static_cast<std::uint32_t>(machine.toInt32(right)) & 31;
    // Movies up to version 8 get the result back as a signed number (-1 >>> 0 is -1).
    if (frame.version <= 8)
        push(static_cast<double>(static_cast<std::int32_t>(value >> count)));
    else
        push(static_cast<double>(value >> count));
}

void Interpreter::actionPop()
{
    // Discards the top value.
    pop();
}

void Interpreter::actionPushDuplicate()
{
    // Copies the top value without removing it, so the stack grows by one.
    const Value value = top();
    push(value);
}

void Interpreter::actionStackSwap()
{
    // Exchanges the top two values.
    const Value b = pop();
    const Value a = pop();
    push(b);
    push(a);
}

}
