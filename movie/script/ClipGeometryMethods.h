#pragma once

namespace movie::script {

class Machine;
class Object;

// The methods of clips that measure and place: getBounds, getRect, localToGlobal,
// globalToLocal and hitTest, in the coordinates of the clips involved.
void installClipGeometryMethods(Machine& machine, Object* prototype);

}
