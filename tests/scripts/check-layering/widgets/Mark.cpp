#include "frameworkinternals/gui/WindowSystemInternals.h"

void mark (Display* display)
{
    XLockDisplay (display);  // expect: locks or hooks the framework's display
    XChangeProperty (display, window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace, owner, 1);
    XUnlockDisplay (display);  // expect: locks or hooks the framework's display
    const auto setAfter = FrameworkInternals::xlib<SetAfter> (  // a call split over lines
        "XSetAfterFunction");  // expect: locks or hooks the framework's display
    int XLockDisplayCount = 0;
    /* XESetWireToEvent (display, 2, convert); */
}
#include "X11/Xutil.h"  // expect: includes Xlib's <X11/Xutil.h>
   #  include <X11/extensions/XTest.h>  // expect: includes Xlib's <X11/extensions/XTest.h>
