#include "movie/script/library/LoadedData.h"

#include "movie/script/Machine.h"

namespace movie::script {

Value deliverLoadedData(Call& call, const char* decoder, bool failureClearsLoaded)
{
    Object* object = call.self.asObject();
    if (!object)
        return {};
    Machine& machine = call.machine;
    const Value source = call.arg(0);
    const bool success = !source.isUndefined();
    if (success)
        machine.callMethod(call.self, decoder, {&source, 1});
    if (success || failureClearsLoaded)
        machine.set(object, "loaded", success);
    const Value result(success);
    machine.callMethod(call.self, "onLoad", {&result, 1});
    return {};
}

}
