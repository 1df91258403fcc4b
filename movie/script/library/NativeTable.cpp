#include "movie/script/library/Library.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "movie/script/Machine.h"

namespace movie::script {

namespace {

// The platform numbered its natives by category and index; its own library was built
// from ASnative calls in this order. Each row: category, first index, where the
// functions are in our library ("" is _global), and their names in index order.
struct Row {
    int category;
    int first;
    const char* owner;
    const char* names;
};

constexpr Row kRows[] = {
    {100, 0, "", "escape,unescape,parseInt,parseFloat,trace"},
    {101, 0, "Object.prototype",
     "watch,unwatch,addProperty,valueOf,toString,hasOwnProperty,isPrototypeOf,isPropertyEnumerable"},
    {103, 0, "Date.prototype",
     "getFullYear,getYear,getMonth,getDate,getDay,getHours,getMinutes,getSeconds,getMilliseconds,"
     "setFullYear,setMonth,setDate,setHours,setMinutes,setSeconds,setMilliseconds,getTime,setTime,"
     "getTimezoneOffset,toString,setYear"},
    {103, 256, "", "Date"},
    {103, 257, "Date", "UTC"},
    {200, 0, "Math", "abs,min,max,sin,cos,atan2,tan,exp,log,sqrt,round,random,floor,ceil,atan,asin,acos,pow"},
};

constexpr int kMathCategory = 200;

Value traceLine(Call& call)
{
    call.machine.host().trace(call.machine.toStdString(call.arg(0)));
    return {};
}

// ASnew: whether the script function running now was called by `new`.
Value asNew(Call& call)
{
    return call.machine.constructing();
}

// Natives the platform had only in the table, for slots our library left empty.
struct Standalone {
    int category;
    int index;
    Native native;
};

constexpr Standalone kStandalone[] = {
    {2, 0, asNew},
    {100, 4, traceLine},
};

std::vector<std::string_view> splitCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    while (true) {
        const auto comma = text.find(',');
        parts.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        text.remove_prefix(comma + 1);
    }
}

const String* keyOf(Machine& machine, std::int32_t category, std::int32_t index)
{
    return machine.atom(std::to_string(category) + ":" + std::to_string(index));
}

// The table lives in the slot of ASnative and of its siblings, where the collector finds it.
Object* tableOf(Call& call)
{
    return call.callee ? call.callee->primitive.asObject() : nullptr;
}

bool knownCategory(std::int32_t category)
{
    for (const Row& row : kRows) {
        if (row.category == category)
            return true;
    }
    return false;
}

// An index a category does not have still gives a function, which does what the
// category's dispatcher did with it: Math read two numbers and gave NaN.
Value mathFallback(Call& call)
{
    for (std::size_t i = 0; i < 2 && i < call.args.size(); ++i)
        call.machine.toNumber(call.args[i]);
    return std::numeric_limits<double>::quiet_NaN();
}

Value otherFallback(Call&)
{
    return {};
}

Value lookUp(Call& call, std::int32_t category, std::int32_t index)
{
    Object* table = tableOf(call);
    if (!table)
        return {};
    if (const Property* entry = table->findOwn(keyOf(call.machine, category, index), true))
        return entry->value;
    if (!knownCategory(category))
        return {};
    return call.machine.newNative(category == kMathCategory ? mathFallback : otherFallback);
}

Value asNative(Call& call)
{
    if (call.args.size() != 2)
        return {};
    const std::int32_t category = call.machine.toInt32(call.args[0]);
    const std::int32_t index = call.machine.toInt32(call.args[1]);
    return lookUp(call, category, index);
}

Value asConstructor(Call& call)
{
    Object* table = tableOf(call);
    if (!table || call.args.size() < 2)
        return {};
    const std::int32_t category = call.machine.toInt32(call.args[0]);
    const std::int32_t index = call.machine.toInt32(call.args[1]);
    const Property* entry = table->findOwn(keyOf(call.machine, category, index), true);
    return entry ? entry->value : Value();
}

// A name may start with the first version that sees it: "6" to "9", or "10". A lone
// leading "1" is dropped without one.
std::uint32_t takeVersion(std::string_view& name)
{
    if (name.starts_with("10")) {
        name.remove_prefix(2);
        return OnlyVersion10;
    }
    if (name.empty())
        return 0;
    constexpr std::uint32_t kByDigit[] = {0, 0, 0, 0, 0, 0, OnlyVersion6, OnlyVersion7, OnlyVersion8, OnlyVersion9};
    const char digit = name.front();
    if (digit == '1' || (digit >= '6' && digit <= '9')) {
        name.remove_prefix(1);
        return kByDigit[digit - '0'];
    }
    return 0;
}

// What ASSetNative and ASSetNativeAccessor share: the target, the category, and each name
// with its index (empty names use up an index too).
template <typename Each>
void forEachName(Call& call, int indexStep, Each&& each)
{
    Machine& machine = call.machine;
    Object* target = call.arg(0).asObject();
    if (!target || call.args.size() < 3)
        return;
    const std::int32_t category = machine.toInt32(call.args[1]);
    const std::string names = machine.toStdString(call.args[2]);
    std::int32_t index = machine.toInt32(call.arg(3));
    for (std::string_view name : splitCommas(names)) {
        const std::uint32_t flags = takeVersion(name);
        if (!name.empty())
            each(*target, machine.atom(name), flags, category, index);
        index += indexStep;
    }
}

// Functions are set like values: a property already there keeps its flags.
Value asSetNative(Call& call)
{
    forEachName(call, 1, [&](Object& target, const String* name, std::uint32_t flags, std::int32_t category,
                             std::int32_t index) {
        const Value function = lookUp(call, category, index);
        if (Property* existing = target.findOwn(name, call.machine.caseSensitive()))
            existing->value = function;
        else
            target.put(name, function, flags);
    });
    return {};
}

// Each name takes two indices: its getter, then its setter. A property already there
// keeps its place but takes the new flags.
Value asSetNativeAccessor(Call& call)
{
    forEachName(call, 2, [&](Object& target, const String* name, std::uint32_t flags, std::int32_t category,
                             std::int32_t index) {
        Object* getter = lookUp(call, category, index).asObject();
        if (!getter)
            return;
        Property* property = target.findOwn(name, call.machine.caseSensitive());
        if (!property)
            property = &target.put(name, Value());
        property->value = Value();
        property->flags = flags;
        property->makeAccessor(getter, lookUp(call, category, index + 1).asObject());
    });
    return {};
}

Value resolve(Machine& machine, std::string_view path)
{
    Value value = machine.realm().global;
    if (path.empty())
        return value;
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto dot = rest.find('.');
        Object* object = value.asObject();
        if (!object)
            return {};
        value = machine.get(object, machine.atom(rest.substr(0, dot)));
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    return value;
}

Object* buildTable(Machine& machine)
{
    Object* table = machine.heap().make<Object>(nullptr);
    for (const Row& row : kRows) {
        Object* owner = resolve(machine, row.owner).asObject();
        if (!owner)
            continue;
        std::int32_t index = row.first;
        for (std::string_view name : splitCommas(row.names)) {
            const Value function = machine.get(owner, machine.atom(name));
            if (function.isObject())
                table->put(keyOf(machine, row.category, index), function);
            ++index;
        }
    }
    for (const Standalone& entry : kStandalone) {
        const String* key = keyOf(machine, entry.category, entry.index);
        if (!table->findOwn(key, true))
            table->put(key, machine.newNative(entry.native));
    }
    return table;
}

constexpr NativeMethod kGlobals[] = {
    {"ASnative", asNative},
    {"ASconstructor", asConstructor},
    {"ASSetNative", asSetNative},
    {"ASSetNativeAccessor", asSetNativeAccessor},
};

}

void installNativeTable(Machine& machine)
{
    Object* table = buildTable(machine);
    for (const NativeMethod& global : kGlobals)
        machine.defineMethod(machine.realm().global, global.name, global.native)->primitive = table;
}

}
