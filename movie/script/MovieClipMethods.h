#pragma once

namespace movie::script {

class Machine;
class Object;

// The methods every clip inherits (play, stop, gotoAndPlay...), put on `prototype`.
// Their `this` must be a clip object of a MovieHost's machine.
// Sets the properties of `init` on a clip being made, in the order they were given.
void applyInitObject(Machine& machine, Object* clip, Object* init);

void installMovieClipMethods(Machine& machine, Object* prototype);

}
