// A small X11 client for the desktop end-to-end tests: finds a top-level window by its title,
// sends it the window manager's close request, and takes screenshots.
//
//   morvane-x11-probe wait <title> <timeout-ms>      exit 0 once a window with that title is mapped
//   morvane-x11-probe close <title>                   sends WM_DELETE_WINDOW (the close button)
//   morvane-x11-probe screenshot <file.ppm>           the whole screen as a binary PPM

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace
{
std::string windowTitle (Display* display, Window window)
{
    const Atom netName = XInternAtom (display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom (display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
         && data != nullptr)
    {
        std::string title (reinterpret_cast<char*> (data), count);
        XFree (data);
        return title;
    }

    char* name = nullptr;

    if (XFetchName (display, window, &name) && name != nullptr)
    {
        std::string title (name);
        XFree (name);
        return title;
    }

    return {};
}

Window findWindow (Display* display, Window parent, const std::string& title)
{
    Window root, parentOut, *children = nullptr;
    unsigned int count = 0;

    if (! XQueryTree (display, parent, &root, &parentOut, &children, &count))
        return 0;

    Window found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes;

        if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable
             && windowTitle (display, children[i]) == title)
            found = children[i];
        else
            found = findWindow (display, children[i], title);
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

int screenshot (Display* display, const char* path)
{
    const Window root = DefaultRootWindow (display);
    XWindowAttributes attributes;
    XGetWindowAttributes (display, root, &attributes);
    XImage* image = XGetImage (display, root, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap);

    if (image == nullptr)
        return 1;

    FILE* out = std::fopen (path, "wb");

    if (out == nullptr)
        return 1;

    std::fprintf (out, "P6\n%d %d\n255\n", attributes.width, attributes.height);

    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const unsigned long pixel = XGetPixel (image, x, y);
            const unsigned char rgb[3] { (unsigned char) ((pixel & image->red_mask) >> 16),
                                         (unsigned char) ((pixel & image->green_mask) >> 8),
                                         (unsigned char) (pixel & image->blue_mask) };
            std::fwrite (rgb, 1, 3, out);
        }

    std::fclose (out);
    XDestroyImage (image);
    return 0;
}
}

int main (int argc, char** argv)
{
    if (argc < 3)
        return 2;

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 3;

    const std::string command (argv[1]);
    int result = 1;

    if (command == "wait" && argc == 4)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::atoi (argv[3]));

        while (std::chrono::steady_clock::now() < deadline)
        {
            if (findWindow (display, DefaultRootWindow (display), argv[2]) != 0)
            {
                result = 0;
                break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
    else if (command == "close")
    {
        if (const Window window = findWindow (display, DefaultRootWindow (display), argv[2]))
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", False);
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, window, False, NoEventMask, &event);
            XFlush (display);
            result = 0;
        }
    }
    else if (command == "screenshot")
    {
        result = screenshot (display, argv[2]);
    }

    XCloseDisplay (display);
    return result;
}
