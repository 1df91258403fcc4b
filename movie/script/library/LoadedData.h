#pragma once

#include "movie/script/Value.h"

namespace movie::script {

struct Call;

// The default onData of LoadVars and XML: undefined means the load failed; anything else goes
// to the object's `decoder` method and marks it loaded. onLoad then hears whether it worked.
// XML also marks a failed load as not loaded; LoadVars leaves the flag as it was.
Value deliverLoadedData(Call& call, const char* decoder, bool failureClearsLoaded);

}
