// The seam may do all of it.
#include <juce_gui_basics/native/x11/juce_linux_XWindowSystem.h>

// The dlopen, dlsym and XSetErrorHandler calls carry expect marks in platform/Bell.cpp; here the
// same calls carry none.
void* library = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NODELETE);
auto lock = reinterpret_cast<LockDisplay> (::dlsym (library, "XLockDisplay"));
auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()).displays;
#include <X11/Xlib.h>
auto before = XSetErrorHandler (countError);
