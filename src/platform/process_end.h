#pragma once

// How a program ends once main has let go of everything it made.

namespace vandrel {

// Call as main's last step, with everything main made already gone (the stores closed, the
// application object destroyed): `return endProcess(code);`.
//
// On Windows the process then ends at once, without the libraries' exit routines. After many
// threads have come and gone (each request has a network thread of its own), the thread
// library's exit routine can wait forever on a lock that no thread holds any more, and the
// program would stay behind with no window. Nothing of ours is left to run by then; what C's
// streams still buffer is written first. Elsewhere this returns `code` and the process ends
// as usual.
int endProcess(int code);

} // namespace vandrel
