#include <juce_events/native/juce_linux_EventLoopInternal.h>  // expect: reaches past the framework's interface
#include "widgets/Thing.h"

// A test standing in for a library's function reaches the real one; nothing else is looked up.
auto realAllocator = ::dlsym (RTLD_NEXT, "_TIFFmalloc");
auto other = ::dlsym (library, "TIFFOpen");  // expect: loads a library by hand
void* libraryOfItsOwn = dlopen ("libtiff.so.6", RTLD_LAZY);  // expect: loads a library by hand
#include "support/X11Probe.h"
#include <X11/keysym.h>  // expect: includes Xlib's <X11/keysym.h>
