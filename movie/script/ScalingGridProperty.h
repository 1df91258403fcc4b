#pragma once

namespace movie::script {

class Machine;

// Puts scale9Grid on clips (version 8 on): the clip's scaling grid as a Rectangle in its
// own pixels, undefined when it has none.
void installScalingGrid(Machine& machine);

}
