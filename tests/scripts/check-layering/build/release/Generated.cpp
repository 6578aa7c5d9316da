// Build output is not read.
#include <X11/Xlib.h>
