#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "movie/script/Function.h"
#include "movie/script/Heap.h"
#include "movie/script/Object.h"
#include "movie/script/Value.h"

namespace movie::script {

// Errors in this layer: a script's own `throw` travels as a C++ exception (Thrown) until
// a Try block or the top of the script catches it; the machine stops a script it must
// not go on with (action budget, recursion limit, heap budget) with Abort, which only
// the top of the script catches. Natives let both pass through; nothing else is thrown.
struct Thrown {
    Value value;
};
struct Abort {
    enum class Reason { ActionBudget, Recursion, Heap } reason;
};

// What the machine needs from the player around it: the trace channel, the clock, and
// the timelines. Timelines are clip objects (ObjectKind::Clip) the host makes; every
// method here takes and gives such objects. The defaults do nothing, for a machine
// without a movie (tests).
class MachineHost {
public:
    virtual ~MachineHost() = default;
    // One trace() line, UTF-8, without its line end.
    virtual void trace(std::string_view line) = 0;
    // Milliseconds since the movie started, on the player's clock (virtual when headless).
    virtual double now() const = 0;
    // Milliseconds since 1970 (UTC) that Date reads as now; a headless run may pin it.
    virtual double dateNow() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
    }

    // The clip a target names relative to `from`: "/a/b", "_root.a", "../x", "_level0",
    // "_parent", a bare instance name; null when there is none.
    virtual Object* resolveTarget(Object* /*from*/, std::string_view /*path*/) { return nullptr; }
    // "_level0.a.b" (dot syntax from version 6... as TargetPath and String(clip) print it).
    virtual std::string targetPath(Object* /*clip*/, bool /*slashSyntax*/) { return {}; }
    virtual Object* parentOf(Object* /*clip*/) { return nullptr; }
    virtual Object* rootOf(Object* /*clip*/) { return nullptr; }
    // Whether a clip object's own clip was taken off the stage.
    virtual bool clipRemoved(Object* /*clip*/) { return false; }
    // The object of the clip a clip object stands for now (another at its path once it was
    // removed), or null.
    virtual Object* clipNow(Object* clip) { return clip; }

    enum class TimelineAction { Play, Stop, NextFrame, PreviousFrame, StopSounds, ToggleQuality };
    virtual void timelineAction(Object* /*clip*/, TimelineAction) {}
    // Shows frame `frame` (0-based); false when the clip has no such timeline.
    virtual bool gotoFrame(Object* /*clip*/, int /*frame*/, bool /*play*/) { return false; }
    virtual bool gotoLabel(Object* /*clip*/, std::string_view /*label*/, bool /*play*/) { return false; }
    // The frame (from 0) a label names on a clip, or -1.
    virtual int labelFrame(Object* /*clip*/, std::string_view /*label*/) { return -1; }
    virtual int framesLoaded(Object* /*clip*/) { return 0; }
    // The Call action: runs the actions of a frame ("label", "5", "/clip:label") at once.
    virtual void callFrame(Object* /*clip*/, std::string_view /*frame*/) {}
    virtual int totalFrames(Object* /*clip*/) { return 0; }
    // GetProperty and SetProperty by the numbers the actions use (0 _x ... 21 _ymouse).
    virtual Value getProperty(Object* /*clip*/, int /*index*/) { return {}; }
    virtual void setProperty(Object* /*clip*/, int /*index*/, const Value& /*value*/) {}
    virtual void cloneSprite(Object* /*clip*/, std::string_view /*name*/, int /*depth*/) {}
    virtual void removeSprite(Object* /*clip*/) {}
    virtual void startDrag(Object* /*clip*/, bool /*lockCenter*/, const double* /*bounds*/) {}
    virtual void stopDrag() {}
    // GetURL and GetURL2: loads into clips and levels; the player opens no pages.
    // `method` is 0 for GetURL, GetURL2's flags byte otherwise (0x80 loading variables,
    // 0x40 a clip target, the HTTP method in the low two bits).
    virtual void getUrl(Object* /*clip*/, std::string_view /*url*/, std::string_view /*target*/, int /*method*/) {}
    // Starts reading a file of the movie's folder for an XML or LoadVars object: on a later
    // frame its onData hears the text, or undefined when there is none. False when refused.
    virtual bool loadData(Object* /*requester*/, std::string_view /*url*/) { return false; }
};

// The prototypes and constructors of the core library, made once per machine.
struct Realm {
    Object* global = nullptr;
    Object* objectPrototype = nullptr;
    Object* functionPrototype = nullptr;
    Object* arrayPrototype = nullptr;
    Object* stringPrototype = nullptr;
    Object* numberPrototype = nullptr;
    Object* booleanPrototype = nullptr;
    Object* datePrototype = nullptr;
    Object* errorPrototype = nullptr;
    // Natives and constructors by name, for natives that build such objects.
    Object* arrayConstructor = nullptr;
    Object* objectConstructor = nullptr;

    void trace(Tracer& tracer) const;
};

// The ActionScript 1/2 machine of one movie: its heap, its realm, and the interpreter.
class Machine {
public:
    Machine(MachineHost& host, int version, std::size_t heapBudget = Heap::kDefaultBudget);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Heap& heap() { return heap_; }
    Realm& realm() { return realm_; }
    MachineHost& host() { return host_; }
    // The version of the movie whose code runs now (the root movie's between scripts).
    int version() const { return version_; }
    bool caseSensitive() const { return version_ >= 7; }
    // Whether the innermost running script function was entered by `new`.
    bool constructing() const;
    // The timeline of the innermost running code (a function's is the one it was defined
    // on), where its relative target paths start; null between scripts.
    Object* currentTimeline() const;

    // Strings: atoms are interned (property names); plain strings are not.
    const String* atom(std::string_view text);
    const String* string(std::string text);
    const String* emptyString() const { return empty_; }

    // Conversions as the running version does them; those of objects may run scripts.
    double toNumber(const Value& value);
    const String* toString(const Value& value);
    std::string toStdString(const Value& value) { return toString(value)->text(); }
    bool toBoolean(const Value& value) const;
    enum class Hint { None, Number, String };
    Value toPrimitive(const Value& value, Hint hint = Hint::None);
    // Wraps primitives (String, Number, Boolean objects); null for undefined and null.
    Object* toObject(const Value& value);
    const char* typeOf(const Value& value) const;
    double toInteger(const Value& value);
    std::int32_t toInt32(const Value& value);
    bool looseEquals(const Value& a, const Value& b);
    // === of StrictEquals and the same-type case of ==.
    bool strictlyEqual(const Value& a, const Value& b);
    // The comparison of Less2: true, false, or undefined when either side is NaN.
    Value lessThan(const Value& a, const Value& b);

    // Properties through the __proto__ chain, running getters, __resolve and watchers.
    Value get(Object* object, const String* name);
    Value get(const Value& base, const String* name);
    Value get(Object* object, std::string_view name) { return get(object, atom(name)); }
    Value get(const Value& base, std::string_view name) { return get(base, atom(name)); }
    void set(Object* object, const String* name, const Value& value);
    void set(Object* object, std::string_view name, const Value& value) { set(object, atom(name), value); }
    bool remove(Object* object, const String* name);
    // What the watcher of the property makes of a value about to be stored (the value
    // itself when there is none, or it may not run now).
    Value runWatch(Object* object, const String* name, const Value& value);
    bool hasProperty(Object* object, const String* name);
    bool hasOwnProperty(Object* object, const String* name);
    // The names for-in lists: own then inherited, enumerable, without repeats.
    std::vector<const String*> enumerate(Object* object);

    // Calls; `function` must be a Function object, anything else gives undefined.
    Value call(const Value& function, const Value& self, std::span<const Value> args);
    Value callMethod(const Value& self, const String* name, std::span<const Value> args);
    Value callMethod(const Value& self, std::string_view name, std::span<const Value> args)
    {
        return callMethod(self, atom(name), args);
    }
    // `new constructor(args)`: a fresh object whose __proto__ is constructor.prototype.
    Value construct(const Value& constructor, std::span<const Value> args);
    bool instanceOf(const Value& value, const Value& constructor);
    // An object for instanceof and casts: a primitive is made by the String, Number or
    // Boolean constructor the global holds now (which may be a script's).
    Object* objectByConstructor(const Value& value);

    // Objects of the core library.
    Object* newObject();
    Object* newArray(std::span<const Value> elements = {});
    Function* newNative(Native native, Object* prototype = nullptr);
    // Puts a native method on `target` (don't-enumerate, as the library's are).
    Function* defineMethod(Object* target, std::string_view name, Native native,
                           std::uint32_t flags = DontEnum);
    // Error objects of the library (`new Error(message)`), for natives that throw.
    [[noreturn]] void throwValue(const Value& value);

    // Runs action bytecode of the movie with `self` as this and as the timeline `timeline`
    // (a frame script or a button's actions). A Thrown that nothing caught ends the script
    // quietly, as does an Abort; the return value says whether it ran to its end.
    // `version` is that of the movie the code comes from (a loaded one's may differ); 0 is the machine's.
    bool runActions(std::span<const std::uint8_t> code, Object* timeline, Scope* timelineScope, int version = 0);

    // Intervals and timeouts due at `now` run; called by the player between frames.
    void runTimers(double now);
    // Frees what nothing reaches any more. Only between scripts: values held by natives
    // are not roots. `extraRoots` marks what the host holds (the display list's clips).
    void collect(const std::function<void(Tracer&)>& extraRoots);
    bool wantsCollection() const { return heap_.wantsCollection(); }
    // What the host holds, marked by every collection. Once set, a long frame script is
    // also collected between its own actions (when no call or native is under way), so
    // garbage of a loop cannot fill the heap.
    void setHostRoots(std::function<void(Tracer&)> roots) { hostRoots_ = std::move(roots); }

    // Actions the scripts of one frame may still run (about 15 seconds' worth on the platform).
    static constexpr std::size_t kActionBudget = 50'000'000;

    // setInterval and setTimeout: kept here so they are roots; run by runTimers().
    struct Timer {
        int id = 0;
        double due = 0;
        double interval = 0;
        bool repeat = false;
        Value function;  // a function, or the object whose `method` is called
        const String* method = nullptr;
        std::vector<Value> args;
    };
    std::vector<Timer>& timers() { return timers_; }
    int nextTimerId() { return ++lastTimerId_; }
    static constexpr int kMaxCallDepth = 256;
    // A movie may allow fewer nested calls than kMaxCallDepth (never more).
    void limitCallDepth(int calls) { maxCallDepth_ = std::clamp(calls, 0, kMaxCallDepth); }
    int maxCallDepth() const { return maxCallDepth_; }
    // A frame's scripts start afresh: the budget refills, and the values the scripts of
    // the frame before left on the stack go.
    void resetActionBudget(std::size_t actions = kActionBudget);
    // Natives that loop over what a script made (an array's elements) count their steps
    // against the same budget, so a made-up length cannot stall a frame.
    std::size_t actionsLeft() const { return actionsLeft_; }
    void charge(std::size_t actions)
    {
        if (actions > actionsLeft_) {
            actionsLeft_ = 0;
            throw Abort{Abort::Reason::ActionBudget};
        }
        actionsLeft_ -= actions;
    }

    struct Impl;

    // Tells the player's log of a throw no script caught, as the platform does.
    void reportUncaught(const Value& value);

private:
    friend struct Interpreter;
    // Counts one level of calls for as long as it lives; too deep stops the script.
    class CallLevel {
    public:
        explicit CallLevel(Machine& machine);
        ~CallLevel();
        CallLevel(const CallLevel&) = delete;
        CallLevel& operator=(const CallLevel&) = delete;

    private:
        int& depth_;
    };

    static Function* asFunction(const Value& value);
    // `home` is the prototype the method was found on, which `super` in it starts above.
    // How a script function was entered: a plain call with no `this` runs on its timeline.
    enum class Entry { Call, CallWithoutThis, New };
    Value invoke(Function* function, const Value& self, std::span<const Value> args, Object* home,
                 Entry entry = Entry::Call);
    Value runFunction(Function& function, const Value& self, std::span<const Value> args, Object* home,
                      Entry entry = Entry::Call);
    Value constructWith(Function* function, std::span<const Value> args);
    // Between two actions of the frame script at the bottom of the machine's frames.
    void collectAtSafePoint();
    bool inherits(Object* object, Object* prototype);
    bool implements(Object* prototype, Object* wanted, int depth);

    bool sameName(const String* a, const String* b) const;
    const String* interned(const String* name);
    // Whether a property's getter and setter run now; when not, it is a plain slot.
    bool accessorRuns(const Property& property, Object* holder, const String* name) const;
    Value runAccessor(Object* function, std::uint64_t id, Object* self, std::span<const Value> args);
    Value readProperty(const Property& property, Object* holder, const String* name, Object* self);
    void writeAccessor(Object* holder, const String* name, Object* self, const Value& value);
    bool lookup(Object* object, const String* name, Object* self, Value& out);
    // valueOf or toString for a conversion; undefined when its getter throws.
    Value conversionMethod(Object* object, const String* name);
    // The __resolve a missing property is asked for, or null.
    Object* findResolver(Object* object);
    // get() that also says which object of the chain held the property.
    Value findMethod(Object* object, const String* name, Object*& holder);
    Object::Watch* findWatch(Object* object, const String* name);
    // How many watchers of this property of `object` are running now.
    std::size_t runningWatchers(Object* object, const String* name) const;
    bool setInherited(Object* object, const String* name, const Value& value);
    // set() past the watchers: virtual, own, inherited setter, or a new property.
    void assign(Object* object, const String* name, const Value& value);

    MachineHost& host_;
    int version_;
    Heap heap_;
    Realm realm_;
    const String* empty_ = nullptr;
    std::size_t actionsLeft_ = kActionBudget;
    std::vector<Timer> timers_;
    int maxCallDepth_ = kMaxCallDepth;
    int lastTimerId_ = 0;
    std::function<void(Tracer&)> hostRoots_;
    std::unique_ptr<Impl> impl_;
};

}
