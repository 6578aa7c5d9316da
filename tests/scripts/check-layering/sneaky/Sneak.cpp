// expect: lies in no folder of the layering
// (a top folder the layering does not place)
#include <X11/Xlib.h>  // expect: includes Xlib's <X11/Xlib.h>
auto before = XSetErrorHandler (nullptr);  // expect: sets the process's Xlib error handler
