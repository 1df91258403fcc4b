#include "movie/script/PlatformGlobals.h"

#include <string_view>

#include "movie/script/Machine.h"
#include "movie/script/Object.h"
#include "movie/script/library/GeomLibrary.h"

namespace movie::script {

namespace {

// Classes of the platform this engine does not build (devices, streams, bitmaps).
// Movies look for them by name, so each is a constructor whose objects have no behaviour.
constexpr const char* kUnbuiltGlobalClasses[] = {
    "Camera", "Microphone", "LocalConnection", "NetConnection", "NetStream", "Video", "XMLSocket",
};

struct PackagedClass {
    const char* package;
    const char* name;
};

constexpr PackagedClass kUnbuiltPackagedClasses[] = {
    {"external", "ExternalInterface"},
    {"net", "FileReference"},
    {"net", "FileReferenceList"},
    {"text", "TextRenderer"},
};

struct VersionedName {
    // Dotted from _global.
    const char* path;
    std::uint32_t flag;
};

constexpr VersionedName kVersionedNames[] = {
    {"Function", OnlyVersion6},
    {"AsBroadcaster.prototype", OnlyVersion6},
    {"TextField.prototype", OnlyVersion6},
    {"TextField.StyleSheet", OnlyVersion7},
    {"MovieClip.prototype.getDepth", OnlyVersion6},
    {"MovieClip.prototype.setMask", OnlyVersion6},
    {"MovieClip.prototype.createEmptyMovieClip", OnlyVersion6},
    {"MovieClip.prototype.createTextField", OnlyVersion6},
    {"MovieClip.prototype.getTextSnapshot", OnlyVersion6},
    {"MovieClip.prototype.clear", OnlyVersion6},
    {"MovieClip.prototype.lineStyle", OnlyVersion6},
    {"MovieClip.prototype.beginFill", OnlyVersion6},
    {"MovieClip.prototype.beginGradientFill", OnlyVersion6},
    {"MovieClip.prototype.moveTo", OnlyVersion6},
    {"MovieClip.prototype.lineTo", OnlyVersion6},
    {"MovieClip.prototype.curveTo", OnlyVersion6},
    {"MovieClip.prototype.endFill", OnlyVersion6},
    {"MovieClip.prototype.getInstanceAtDepth", OnlyVersion7},
    {"MovieClip.prototype.getNextHighestDepth", OnlyVersion7},
    {"MovieClip.prototype.attachBitmap", OnlyVersion8},
    {"MovieClip.prototype.beginBitmapFill", OnlyVersion8},
};

Value makesPlainObject(Call&)
{
    return {};
}

// A class another part of the engine already made keeps its own constructor.
void nameClass(Machine& machine, Object* holder, const char* name, std::uint32_t flags)
{
    const String* atom = machine.atom(name);
    if (!holder->findOwn(atom, true))
        holder->put(atom, machine.newNative(makesPlainObject, machine.newObject()), flags);
}

// No assistive technology is ever active here.
Value accessibilityInactive(Call&)
{
    return false;
}

Value accessibilityNothing(Call&)
{
    return {};
}

void installAccessibility(Machine& machine)
{
    Object* accessibility = machine.newObject();
    machine.defineMethod(accessibility, "isActive", accessibilityInactive);
    machine.defineMethod(accessibility, "updateProperties", accessibilityNothing);
    machine.defineMethod(accessibility, "sendEvent", accessibilityNothing);
    machine.realm().global->put(machine.atom("Accessibility"), accessibility, DontEnum);
}

Property* propertyAt(Machine& machine, std::string_view path)
{
    Object* holder = machine.realm().global;
    for (;;) {
        const auto dot = path.find('.');
        Property* property = holder->findOwn(machine.atom(path.substr(0, dot)), true);
        if (!property || dot == std::string_view::npos)
            return property;
        holder = property->value.asObject();
        if (!holder)
            return nullptr;
        path.remove_prefix(dot + 1);
    }
}

}

void installPlatformGlobals(Machine& machine)
{
    installAccessibility(machine);
    for (const char* name : kUnbuiltGlobalClasses)
        nameClass(machine, machine.realm().global, name, DontEnum);
    for (const PackagedClass& entry : kUnbuiltPackagedClasses)
        nameClass(machine, flashPackage(machine, entry.package), entry.name, 0);
    for (const VersionedName& entry : kVersionedNames) {
        if (Property* property = propertyAt(machine, entry.path))
            property->flags |= entry.flag;
    }
}

}
