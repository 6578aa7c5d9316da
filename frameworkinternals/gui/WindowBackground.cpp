#include "frameworkinternals/gui/WindowBackground.h"

#include "frameworkinternals/base/FrameworkInternals.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <type_traits>

namespace WindowBackground
{
namespace
{
    /** The few Xlib entry points used here, looked up once. */
    struct Xlib
    {
        decltype (&XOpenDisplay) openDisplay = nullptr;
        decltype (&XCloseDisplay) closeDisplay = nullptr;
        decltype (&XGetWindowAttributes) getWindowAttributes = nullptr;
        decltype (&XCreatePixmap) createPixmap = nullptr;
        decltype (&XFreePixmap) freePixmap = nullptr;
        decltype (&XCreateGC) createGC = nullptr;
        decltype (&XFreeGC) freeGC = nullptr;
        decltype (&XCreateImage) createImage = nullptr;
        decltype (&XPutImage) putImage = nullptr;
        decltype (&XSetWindowBackgroundPixmap) setBackgroundPixmap = nullptr;
        decltype (&XSync) sync = nullptr;
        decltype (&XSetErrorHandler) setErrorHandler = nullptr;

        bool loaded = false;

        Xlib()
        {
            const auto find = [] (auto& entry, const char* name)
            {
                entry = FrameworkInternals::xlib<std::remove_reference_t<decltype (entry)>> (name);
                return entry != nullptr;
            };

            loaded = find (openDisplay, "XOpenDisplay") && find (closeDisplay, "XCloseDisplay")
                  && find (getWindowAttributes, "XGetWindowAttributes") && find (createPixmap, "XCreatePixmap")
                  && find (freePixmap, "XFreePixmap") && find (createGC, "XCreateGC") && find (freeGC, "XFreeGC")
                  && find (createImage, "XCreateImage") && find (putImage, "XPutImage")
                  && find (setBackgroundPixmap, "XSetWindowBackgroundPixmap") && find (sync, "XSync")
                  && find (setErrorHandler, "XSetErrorHandler");
        }
    };

    const Xlib& xlib()
    {
        static const Xlib instance;
        return instance;
    }

    int errorsCount = 0;
    Display* countedDisplay = nullptr;
    XErrorHandler handlerBefore = nullptr;

    /** Xlib's error handler is one for the whole process: only the errors of the connection below
        are counted here, those of any other (the framework's) go to the handler set before. */
    int countError (Display* display, XErrorEvent* error)
    {
        if (display == countedDisplay)
        {
            ++errorsCount;
            return 0;
        }

        return handlerBefore != nullptr ? handlerBefore (display, error) : 0;
    }

    /** A connection of its own to the program's display; the window is the server's, so any
        client may set its background. Closing it frees only what it made. While it is open an
        error of the server on it (a window that has gone) is counted, not the process's end,
        which Xlib's own handler would make it; the previous handler comes back afterwards.
    */
    struct Connection
    {
        Connection() : display (xlib().loaded ? xlib().openDisplay (nullptr) : nullptr)
        {
            if (display != nullptr)
            {
                errorsCount = 0;
                countedDisplay = display;
                handlerBefore = xlib().setErrorHandler (countError);
            }
        }

        ~Connection()
        {
            if (display != nullptr)
            {
                xlib().sync (display, False);
                xlib().closeDisplay (display);
                xlib().setErrorHandler (handlerBefore);
                countedDisplay = nullptr;
            }
        }

        Display* display;
    };
}

bool setPicture (unsigned long window, const Picture& picture)
{
    if (window == 0 || picture.pixels == nullptr || picture.width <= 0 || picture.height <= 0
         || picture.lineStride < picture.width)
        return false;

    Connection connection;
    auto* display = connection.display;

    if (display == nullptr)
        return false;

    const auto& x = xlib();
    XWindowAttributes attributes {};

    // Only the usual true-colour layout: 8 bits of red, green and blue in 32-bit pixels, as the
    // picture holds them.
    if (x.getWindowAttributes (display, window, &attributes) == 0 || attributes.visual == nullptr
         || (attributes.depth != 24 && attributes.depth != 32) || attributes.visual->red_mask != 0xff0000
         || attributes.visual->green_mask != 0x00ff00 || attributes.visual->blue_mask != 0x0000ff)
        return false;

    auto* image = x.createImage (display, attributes.visual, (unsigned int) attributes.depth, ZPixmap, 0,
                                 reinterpret_cast<char*> (const_cast<std::uint32_t*> (picture.pixels)),
                                 (unsigned int) picture.width, (unsigned int) picture.height, 32,
                                 picture.lineStride * 4);

    if (image == nullptr)
        return false;

    const auto pixmap = x.createPixmap (display, window, (unsigned int) picture.width, (unsigned int) picture.height,
                                        (unsigned int) attributes.depth);
    auto gc = x.createGC (display, pixmap, 0, nullptr);
    x.putImage (display, pixmap, gc, image, 0, 0, 0, 0, (unsigned int) picture.width, (unsigned int) picture.height);
    x.setBackgroundPixmap (display, window, pixmap);
    x.freeGC (display, gc);
    x.freePixmap (display, pixmap);   // the window keeps its background
    x.sync (display, False);

    image->data = nullptr;   // the caller's pixels
    image->f.destroy_image (image);
    return errorsCount == 0;
}

void clear (unsigned long window)
{
    Connection connection;

    if (connection.display == nullptr || window == 0)
        return;

    xlib().setBackgroundPixmap (connection.display, window, None);
    xlib().sync (connection.display, False);
}
}
