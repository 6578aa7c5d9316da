// Every suffix of a C or C++ source is read.
#include <X11/Xlib.h>  // expect: includes Xlib's <X11/Xlib.h>
#include "../platform/Bell.h"

static int ignore (Display*, XErrorEvent*) { return 0; }
auto before = XSetErrorHandler (ignore);  // expect: sets the process's Xlib error handler
void forget() { FrameworkInternals::displayList().clear(); }  // expect: writes into the framework's list of displays
using DisplayArray = juce::Array<juce::Displays::Display>;
auto& screens = const_cast<DisplayArray&> (juce::Desktop::getInstance().getDisplays().displays);  // expect: writes into the framework's list of displays
