#pragma once

namespace movie::script {

class Machine;

// Puts blendMode, cacheAsBitmap and opaqueBackground on clips (version 8 on): how a clip is
// composited onto what lies under it.
void installClipCompositing(Machine& machine);

}
