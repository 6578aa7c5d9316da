#pragma once
#include "/usr/include/X11/Xutil.h"  // expect: includes Xlib's </usr/include/X11/Xutil.h>
#include<juce_events/native/juce_linux_EventLoopInternal.h>  // expect: reaches past the framework's interface
inline void quiet() { XSetIOErrorHandler (nullptr); }  // expect: sets the process's Xlib error handler
