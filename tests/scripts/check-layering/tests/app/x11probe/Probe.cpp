// The tests' X11 probe is a client of the display of its own: it includes Xlib and sets its handlers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

void start() { XSetErrorHandler (ignoreVanishedWindows); }
void* library = dlopen ("libX11.so.6", RTLD_LAZY);  // expect: loads a library by hand
