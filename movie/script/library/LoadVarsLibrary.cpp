#include "movie/script/library/Library.h"

#include <string>

#include "movie/script/Machine.h"
#include "movie/script/library/LoadedData.h"
#include "movie/script/library/UrlEncoding.h"

namespace movie::script {

namespace {

bool beginLoad(Machine& machine, Object* target, const Value& url)
{
    machine.set(target, "loaded", false);
    machine.set(target, "_bytesLoaded", 0);
    machine.set(target, "_bytesTotal", Value());
    return machine.host().loadData(target, machine.toStdString(url));
}

Value construct(Call&)
{
    return {};
}

Value load(Call& call)
{
    Object* object = call.self.asObject();
    if (!object || call.args.empty())
        return false;
    return beginLoad(call.machine, object, call.args[0]);
}

// Nothing is sent anywhere: the file is read into the target as load() reads it.
Value sendAndLoad(Call& call)
{
    Object* target = call.arg(1).asObject();
    if (!call.self.asObject() || call.args.empty() || !target)
        return false;
    return beginLoad(call.machine, target, call.args[0]);
}

// The player opens no pages and posts nothing.
Value send(Call& call)
{
    return call.self.asObject() && !call.args.empty();
}

Value decode(Call& call)
{
    Object* object = call.self.asObject();
    if (!object || call.args.empty())
        return {};
    Machine& machine = call.machine;
    for (auto& [name, value] : decodeUrlVariables(machine.toStdString(call.args[0])))
        machine.set(object, machine.atom(name), machine.string(std::move(value)));
    return {};
}

// "name=value&..." of the enumerable properties, in the order for-in lists them.
Value toStringMethod(Call& call)
{
    Object* object = call.self.asObject();
    if (!object)
        return {};
    Machine& machine = call.machine;
    std::string text;
    for (const String* name : machine.enumerate(object)) {
        const std::string value = machine.toStdString(machine.get(object, name));
        if (!text.empty())
            text += '&';
        text += urlEscape(name->view()) + '=' + urlEscape(value);
    }
    return machine.string(std::move(text));
}

Value nothing(Call&)
{
    return {};
}

Value onData(Call& call)
{
    return deliverLoadedData(call, "decode", false);
}

constexpr NativeMethod kMethods[] = {
    {"load", load},
    {"send", send},
    {"sendAndLoad", sendAndLoad},
    {"decode", decode},
    {"toString", toStringMethod},
    {"getBytesLoaded", loadedBytes},
    {"getBytesTotal", totalBytes},
    {"addRequestHeader", nothing},
    {"onData", onData},
    {"onLoad", nothing},
};

}

Value loadedBytes(Call& call)
{
    return call.machine.get(call.self, "_bytesLoaded");
}

Value totalBytes(Call& call)
{
    return call.machine.get(call.self, "_bytesTotal");
}

void installLoadVars(Machine& machine)
{
    Object* prototype = machine.newObject();
    Function* constructor = machine.newNative(construct, prototype);
    defineMethods(machine, prototype, kMethods);
    prototype->put(machine.atom("contentType"), machine.string("application/x-www-form-urlencoded"), DontEnum);
    machine.realm().global->put(machine.atom("LoadVars"), constructor, DontEnum);
}

}
