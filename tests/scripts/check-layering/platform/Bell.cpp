#include "platform/Bell.h"
#include "frameworkinternals/base/FrameworkInternals.h"
#include "widgets/Thing.h"  // expect: platform includes widgets/Thing.h
#include "../widgets/Thing.h"  // expect: platform includes ../widgets/Thing.h

// A comment may name dlopen (name, RTLD_LAZY) and XLockDisplay (display), and so may a string:
const char* note = "dlopen (\"libX11.so.6\", RTLD_LAZY)";

void* library = dlopen ("libX11.so.6", RTLD_LAZY);  // expect: loads a library by hand
auto bell = reinterpret_cast<Bell> (::dlsym (library, "XBell"));  // expect: loads a library by hand
auto openDisplay = FrameworkInternals::xlib<OpenDisplay> ("XOpenDisplay");
auto lock = FrameworkInternals::xlib<Lock> ("XLockDisplay");  // expect: locks or hooks the framework's display
auto nextAllocator = ::dlsym (RTLD_NEXT, "malloc");  // expect: loads a library by hand
#include <X11/Xlib.h>  // expect: includes Xlib's <X11/Xlib.h> outside frameworkinternals/
// Xlib's error handler (XSetErrorHandler) is named here in a comment only.
auto before = XSetErrorHandler (countError);  // expect: sets the process's Xlib error handler
auto setHandler = FrameworkInternals::xlib<SetHandler> ("XSetIOErrorHandler");  // expect: sets the process's Xlib error handler
