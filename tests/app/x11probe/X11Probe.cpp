// A small X11 client for the desktop end-to-end tests: finds a top-level window by its title,
// sends it the window manager's close request, and takes screenshots.
//
//   morvane-x11-probe prepare                         creates the atoms a window manager would have
//                                                     made (the framework only looks them up)
//   morvane-x11-probe wait <title> <timeout-ms>      exit 0 once a window with that title is mapped
//   morvane-x11-probe count <title>                   prints how many mapped windows have that title
//   morvane-x11-probe focus                           prints the title of the window holding the keyboard
//   morvane-x11-probe transient <title>               prints the title of the window it is transient for
//                                                     (WM_TRANSIENT_FOR), empty when it is none
//   morvane-x11-probe stacking                        prints the titles of the window manager's windows,
//                                                     bottom to top (_NET_CLIENT_LIST_STACKING)
//   morvane-x11-probe popups                          prints how many tooltips and menus are mapped
//   morvane-x11-probe close <title>                   sends WM_DELETE_WINDOW (the close button)
//   morvane-x11-probe screenshot <file.png>           the whole screen as a PNG picture
//   morvane-x11-probe geometry <title>                prints the window's x y width height on the screen
//   morvane-x11-probe move <x> <y>                    moves the pointer to a screen position (XTEST)
//   morvane-x11-probe click <x> <y>                   a left click at a screen position (XTEST)
//   morvane-x11-probe drag <x1> <y1> <x2> <y2>        a left-button drag between screen positions (XTEST)
//   morvane-x11-probe key <combination>                presses and releases keys (XTEST), for example
//                                                     "ctrl+s", "Return", "Escape", "shift+Tab"
//   morvane-x11-probe key-down <key>                  presses one key and keeps it down (XTEST), "Alt_L"
//   morvane-x11-probe key-up <key>                    releases a key pressed with key-down
//   morvane-x11-probe key-up-taken <key>              releases it while the probe holds the keyboard: the
//                                                     release reaches no other window
//   morvane-x11-probe type <text>                     types the text, one key press per character (XTEST)
//   morvane-x11-probe click-bell <x> <y> <timeout-ms> a left click, then exit 0 once the server rang
//                                                     its bell (an XKB bell notification) in time
//   morvane-x11-probe close-bell <title> <timeout-ms> sends WM_DELETE_WINDOW, then exit 0 once the server
//                                                     rang its bell in time
//   morvane-x11-probe key-bell <combination> <timeout-ms>
//                                                     presses keys (as "key" does), then exit 0 once the
//                                                     server rang its bell in time
//   morvane-x11-probe click-activates <x> <y> <timeout-ms>
//                                                     a left click, then exit 0 once the window manager
//                                                     has named an active window (_NET_ACTIVE_WINDOW) in
//                                                     time: it has handled the click
//   morvane-x11-probe frame-wm                       a window manager reduced to the moment in which it
//                                                     takes a new window in: the window goes into a frame
//                                                     at the screen's corner, and the frame goes where the
//                                                     window asked only on frame-wm-place. Prints "ready"
//                                                     once it manages the screen and "placed" after each
//                                                     placing; runs until killed
//   morvane-x11-probe frame-wm-place                  tells frame-wm to move every frame where its window
//                                                     last asked to be
//   morvane-x11-probe window <title>                 maps a plain window of another program with that
//                                                     title (a window manager gives it the keyboard);
//                                                     prints "mapped" once it is, runs until killed
//   morvane-x11-probe difference <a.png> <b.png> <x> <y> <w> <h>
//                                                     prints the mean absolute channel difference of
//                                                     two screenshots inside the rectangle

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <png.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
/** Windows come and go while the tree is walked (a splash closing, a tooltip): a request on one
    that has just gone fails with BadWindow, which Xlib's default handler turns into an exit. Such
    a window is simply not the one looked for. */
int ignoreVanishedWindows (Display*, XErrorEvent*)
{
    return 0;
}

std::string textProperty (Display* display, Window window, Atom property)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;

    if (XGetWindowProperty (display, window, property, 0, 1024, False, AnyPropertyType,
                            &type, &format, &count, &after, &data) == Success
         && data != nullptr && type != None && format == 8)
        text.assign (reinterpret_cast<char*> (data), count);

    if (data != nullptr)
        XFree (data);

    return text;
}

/** _NET_WM_NAME, else WM_NAME (of any text type: the framework stores UTF8_STRING there). */
std::string windowTitle (Display* display, Window window)
{
    auto title = textProperty (display, window, XInternAtom (display, "_NET_WM_NAME", False));
    return title.empty() ? textProperty (display, window, XA_WM_NAME) : title;
}

/** Appends every mapped window under parent whose title is title, in tree order. */
void addWindowsTitled (Display* display, Window parent, const std::string& title, std::vector<Window>& found)
{
    Window root, parentOut, *children = nullptr;
    unsigned int count = 0;

    if (! XQueryTree (display, parent, &root, &parentOut, &children, &count))
        return;

    for (unsigned int i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;

        if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable
             && windowTitle (display, children[i]) == title)
            found.push_back (children[i]);

        addWindowsTitled (display, children[i], title, found);
    }

    if (children != nullptr)
        XFree (children);
}

std::vector<Window> windowsTitled (Display* display, const std::string& title)
{
    std::vector<Window> found;
    addWindowsTitled (display, DefaultRootWindow (display), title, found);
    return found;
}

/** Sends the window's program a client message of the type named, with data0 as its first
    value and the current time as its second. */
void sendClientMessage (Display* display, Window window, const char* type, long data0)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom (display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = data0;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent (display, window, False, NoEventMask, &event);
    XFlush (display);
}

/** The window manager's close request (WM_DELETE_WINDOW), as its close button sends it. */
void sendClose (Display* display, Window window)
{
    sendClientMessage (display, window, "WM_PROTOCOLS", (long) XInternAtom (display, "WM_DELETE_WINDOW", False));
}

/** The first mapped window titled title, or 0. */
Window findWindow (Display* display, const std::string& title)
{
    const auto found = windowsTitled (display, title);
    return found.empty() ? 0 : found.front();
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
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;

    if (out == nullptr || info == nullptr || setjmp (png_jmpbuf (png)))
    {
        if (png != nullptr)
            png_destroy_write_struct (&png, info != nullptr ? &info : nullptr);

        if (out != nullptr)
            std::fclose (out);

        XDestroyImage (image);
        return 1;
    }

    png_init_io (png, out);
    png_set_IHDR (png, info, (png_uint_32) attributes.width, (png_uint_32) attributes.height, 8, PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    std::vector<unsigned char> row ((size_t) attributes.width * 3);

    for (int y = 0; y < attributes.height; ++y)
    {
        for (int x = 0; x < attributes.width; ++x)
        {
            const unsigned long pixel = XGetPixel (image, x, y);
            row[(size_t) x * 3 + 0] = (unsigned char) ((pixel & image->red_mask) >> 16);
            row[(size_t) x * 3 + 1] = (unsigned char) ((pixel & image->green_mask) >> 8);
            row[(size_t) x * 3 + 2] = (unsigned char) (pixel & image->blue_mask);
        }

        png_write_row (png, row.data());
    }

    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    std::fclose (out);
    XDestroyImage (image);
    return 0;
}
}

namespace
{
/** Moves the pointer to (x, y) on the screen, and waits a little so the program sees each step. */
void movePointer (Display* display, int x, int y)
{
    XTestFakeMotionEvent (display, DefaultScreen (display), x, y, CurrentTime);
    XFlush (display);
    std::this_thread::sleep_for (std::chrono::milliseconds (30));
}

void pressButton (Display* display, bool down)
{
    XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
    XFlush (display);
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
}

/** Presses (then releases, in reverse order) the keys of a "+"-joined combination of key
    names ("ctrl" and "shift" name the left modifier keys). @returns false for an unknown name */
bool pressKeys (Display* display, const std::string& combination)
{
    std::vector<KeyCode> codes;
    size_t start = 0;

    while (start <= combination.size())
    {
        auto end = combination.find ('+', start);
        if (end == std::string::npos)
            end = combination.size();

        auto name = combination.substr (start, end - start);
        if (name == "ctrl")   name = "Control_L";
        if (name == "shift")  name = "Shift_L";

        const KeySym sym = XStringToKeysym (name.c_str());
        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode (display, sym) : 0;

        if (code == 0)
            return false;

        codes.push_back (code);
        start = end + 1;
    }

    for (auto code : codes)
        XTestFakeKeyEvent (display, code, True, CurrentTime);

    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        XTestFakeKeyEvent (display, *it, False, CurrentTime);

    XFlush (display);
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    return true;
}

/** Presses (down) or releases one key by its name, as a hand holding it would; the keys of a
    combination pressed meanwhile (a window manager's Alt+F4 made of a held Alt and "key F4")
    come while it is down. @returns false for an unknown name */
bool holdKey (Display* display, const std::string& name, bool down)
{
    const KeySym sym = XStringToKeysym (name.c_str());
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode (display, sym) : 0;

    if (code == 0)
        return false;

    XTestFakeKeyEvent (display, code, down ? True : False, CurrentTime);
    XFlush (display);
    std::this_thread::sleep_for (std::chrono::milliseconds (60));
    return true;
}

/** Releases a key pressed with holdKey while this client holds the keyboard, so that the release
    comes to it and to no window of the program's: a window manager that keeps the release of its
    own shortcut's keys does the same. @returns false for an unknown name or a refused grab */
bool releaseKeyTaken (Display* display, const std::string& name)
{
    const KeySym sym = XStringToKeysym (name.c_str());
    const KeyCode code = sym != NoSymbol ? XKeysymToKeycode (display, sym) : 0;

    if (code == 0)
        return false;

    // A window manager still holding the keyboard for its shortcut lets go once it has acted.
    int grab = AlreadyGrabbed;

    for (int attempt = 0; attempt < 100 && grab != GrabSuccess; ++attempt)
    {
        grab = XGrabKeyboard (display, DefaultRootWindow (display), False, GrabModeAsync, GrabModeAsync, CurrentTime);

        if (grab != GrabSuccess)
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }

    if (grab != GrabSuccess)
        return false;

    XTestFakeKeyEvent (display, code, False, CurrentTime);
    XSync (display, False);
    XUngrabKeyboard (display, CurrentTime);
    XSync (display, False);
    return true;
}

/** Types text: each character as its key, with shift where the keyboard map needs it. */
bool typeText (Display* display, const std::string& text)
{
    for (const char c : text)
    {
        char name[2] = { c, 0 };
        KeySym sym = XStringToKeysym (name);

        switch (c)
        {
            case '/': sym = XK_slash; break;
            case '.': sym = XK_period; break;
            case '-': sym = XK_minus; break;
            case '_': sym = XK_underscore; break;
            case ' ': sym = XK_space; break;
            default: break;
        }

        const KeyCode code = sym != NoSymbol ? XKeysymToKeycode (display, sym) : 0;

        if (code == 0)
            return false;

        // Upper case and the shifted punctuation come from the key's second level.
        const bool shifted = XkbKeycodeToKeysym (display, code, 0, 0) != sym;
        const KeyCode shift = XKeysymToKeycode (display, XK_Shift_L);

        if (shifted)
            XTestFakeKeyEvent (display, shift, True, CurrentTime);

        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);

        if (shifted)
            XTestFakeKeyEvent (display, shift, False, CurrentTime);

        XFlush (display);
        std::this_thread::sleep_for (std::chrono::milliseconds (15));
    }

    return true;
}

/** Does what act does (a click, keys), then waits at most timeoutMs milliseconds for an event
    that matches. The events are selected before: the server's answer cannot be missed.
    @returns 0 once one came, else 1 (also when act fails) */
int actThenAwait (Display* display, const std::function<bool()>& act, int timeoutMs,
                  const std::function<bool (const XEvent&)>& matches)
{
    XSync (display, False);

    if (! act())
        return 1;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (std::chrono::steady_clock::now() < deadline)
    {
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);

            if (matches (event))
                return 0;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    return 1;
}

/** A left click at (argv[2], argv[3]), then actThenAwait for at most argv[4] milliseconds. */
int clickThenAwait (Display* display, char** argv, const std::function<bool (const XEvent&)>& matches)
{
    return actThenAwait (display, [display, argv]
    {
        movePointer (display, std::atoi (argv[2]), std::atoi (argv[3]));
        pressButton (display, true);
        pressButton (display, false);
        return true;
    }, std::atoi (argv[4]), matches);
}

/** Selects the server's bell notifications. @returns a test for one, or nothing without XKB */
std::function<bool (const XEvent&)> selectBell (Display* display)
{
    int opcode = 0, xkbEvent = 0, xkbError = 0, major = XkbMajorVersion, minor = XkbMinorVersion;

    if (! XkbQueryExtension (display, &opcode, &xkbEvent, &xkbError, &major, &minor)
        || ! XkbSelectEvents (display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask))
        return {};

    return [xkbEvent] (const XEvent& event)
    {
        return event.type == xkbEvent && reinterpret_cast<const XkbAnyEvent&> (event).xkb_type == XkbBellNotify;
    };
}

/** The picture at path as 8-bit RGB rows; empty when it cannot be read. */
std::vector<unsigned char> readRgb (const char* path, int& width, int& height)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<unsigned char> pixels;

    if (png_image_begin_read_from_file (&image, path) == 0)
        return pixels;

    image.format = PNG_FORMAT_RGB;
    pixels.resize (PNG_IMAGE_SIZE (image));

    if (png_image_finish_read (&image, nullptr, pixels.data(), 0, nullptr) == 0)
    {
        png_image_free (&image);
        return {};
    }

    width = (int) image.width;
    height = (int) image.height;
    return pixels;
}

int difference (char** argv)
{
    int wa = 0, ha = 0, wb = 0, hb = 0;
    const auto a = readRgb (argv[2], wa, ha);
    const auto b = readRgb (argv[3], wb, hb);
    const int x = std::atoi (argv[4]), y = std::atoi (argv[5]), w = std::atoi (argv[6]), h = std::atoi (argv[7]);

    if (a.empty() || b.empty() || wa != wb || ha != hb || x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > wa || y + h > ha)
        return 1;

    double sum = 0.0;

    for (int row = y; row < y + h; ++row)
        for (int i = x * 3; i < (x + w) * 3; ++i)
            sum += std::abs ((int) a[(size_t) row * (size_t) wa * 3 + (size_t) i] - (int) b[(size_t) row * (size_t) wa * 3 + (size_t) i]);

    std::printf ("%.3f\n", sum / ((double) w * h * 3));
    return 0;
}
}

namespace
{
bool refusedRedirect = false;

int noteRefusedRedirect (Display*, XErrorEvent* error)
{
    refusedRedirect = refusedRedirect || error->error_code == BadAccess;
    return 0;
}

const char* const placeFramesAtom = "_MORVANE_PLACE_FRAMES";

/** A window taken in, its frame, and where the window last asked to be on the screen. */
struct Framed
{
    Window client, frame;
    int x, y, width, height;
};

/** Tells a window where it now stands on the screen, as a window manager does when it moves the
    frame and not the window inside it (ICCCM 4.1.5). */
void sendSyntheticConfigure (Display* display, const Framed& f)
{
    XEvent event {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = f.client;
    event.xconfigure.window = f.client;
    event.xconfigure.x = f.x;
    event.xconfigure.y = f.y;
    event.xconfigure.width = f.width;
    event.xconfigure.height = f.height;
    XSendEvent (display, f.client, False, StructureNotifyMask, &event);
}

void moveFrame (Display* display, const Framed& f)
{
    XMoveResizeWindow (display, f.frame, f.x, f.y, (unsigned) f.width, (unsigned) f.height);
    sendSyntheticConfigure (display, f);
}

int frameWindowManager (Display* display)
{
    const Window root = DefaultRootWindow (display);
    const Atom place = XInternAtom (display, placeFramesAtom, False);

    XSetErrorHandler (noteRefusedRedirect);
    XSelectInput (display, root, SubstructureRedirectMask | SubstructureNotifyMask | PropertyChangeMask);
    XSync (display, False);

    if (refusedRedirect)
        return 1;   // another window manager runs

    XSetErrorHandler (ignoreVanishedWindows);
    std::printf ("ready\n");
    std::fflush (stdout);

    std::vector<Framed> framed;
    bool placed = false;

    const auto find = [&framed] (Window client) -> Framed*
    {
        for (auto& f : framed)
            if (f.client == client)
                return &f;

        return nullptr;
    };

    for (;;)
    {
        XEvent event;
        XNextEvent (display, &event);

        if (event.type == MapRequest && find (event.xmaprequest.window) == nullptr)
        {
            const Window client = event.xmaprequest.window;
            XWindowAttributes attributes {};

            if (! XGetWindowAttributes (display, client, &attributes))
                continue;

            Framed f { client, 0, attributes.x, attributes.y, attributes.width, attributes.height };
            f.frame = XCreateSimpleWindow (display, root, 0, 0, (unsigned) f.width, (unsigned) f.height, 0, 0, 0);
            XSelectInput (display, f.frame, SubstructureRedirectMask);   // the window's requests come here too
            XAddToSaveSet (display, client);   // back to the screen when this manager goes
            XReparentWindow (display, client, f.frame, 0, 0);
            XMapWindow (display, client);
            XMapWindow (display, f.frame);
            framed.push_back (f);

            if (placed)
                moveFrame (display, framed.back());
        }
        else if (event.type == MapRequest)
        {
            XMapWindow (display, event.xmaprequest.window);
        }
        else if (event.type == ConfigureRequest)
        {
            const auto& request = event.xconfigurerequest;

            if (auto* f = find (request.window))
            {
                if (request.value_mask & CWX)       f->x = request.x;
                if (request.value_mask & CWY)       f->y = request.y;
                if (request.value_mask & CWWidth)   f->width = request.width;
                if (request.value_mask & CWHeight)  f->height = request.height;

                XResizeWindow (display, f->client, (unsigned) f->width, (unsigned) f->height);

                if (placed)
                    moveFrame (display, *f);
            }
            else
            {
                XWindowChanges changes {};
                changes.x = request.x;
                changes.y = request.y;
                changes.width = request.width;
                changes.height = request.height;
                changes.border_width = request.border_width;
                changes.sibling = request.above;
                changes.stack_mode = request.detail;
                XConfigureWindow (display, request.window, (unsigned) request.value_mask, &changes);
            }
        }
        else if (event.type == PropertyNotify && event.xproperty.window == root && event.xproperty.atom == place)
        {
            placed = true;

            for (const auto& f : framed)
                moveFrame (display, f);

            XSync (display, False);
            std::printf ("placed\n");
            std::fflush (stdout);
        }

        XFlush (display);
    }
}
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    if (argc == 8 && std::string (argv[1]) == "difference")
        return difference (argv);

    Display* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return 3;

    XSetErrorHandler (ignoreVanishedWindows);

    const std::string command (argv[1]);
    int result = 1;

    if (command == "prepare")
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                                  "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_STATE", "_NET_WM_NAME", "UTF8_STRING" })
            XInternAtom (display, name, False);

        XFlush (display);
        result = 0;
    }
    else if (command == "frame-wm")
    {
        result = frameWindowManager (display);
    }
    else if (command == "frame-wm-place")
    {
        const long one = 1;
        XChangeProperty (display, DefaultRootWindow (display), XInternAtom (display, placeFramesAtom, False), XA_INTEGER,
                         32, PropModeReplace, reinterpret_cast<const unsigned char*> (&one), 1);
        XSync (display, False);
        result = 0;
    }
    else if (argc < 3 && command != "focus" && command != "popups" && command != "stacking")
    {
        result = 2;
    }
    else if (command == "list")
    {
        Window root, parentOut, *children = nullptr;
        unsigned int count = 0;
        XQueryTree (display, DefaultRootWindow (display), &root, &parentOut, &children, &count);

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};
            XGetWindowAttributes (display, children[i], &attributes);
            std::printf ("0x%lx map %d \"%s\"\n", children[i], attributes.map_state, windowTitle (display, children[i]).c_str());
        }

        if (children != nullptr)
            XFree (children);

        result = 0;
    }
    else if (command == "wait" && argc == 4)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (std::atoi (argv[3]));

        while (std::chrono::steady_clock::now() < deadline)
        {
            if (findWindow (display, argv[2]) != 0)
            {
                result = 0;
                break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
    else if (command == "count")
    {
        std::printf ("%d\n", (int) windowsTitled (display, argv[2]).size());
        result = 0;
    }
    else if (command == "close")
    {
        if (const Window window = findWindow (display, argv[2]))
        {
            sendClose (display, window);
            result = 0;
        }
    }
    else if (command == "close-bell" && argc == 4)
    {
        const auto bell = selectBell (display);

        if (const Window window = findWindow (display, argv[2]); window != 0 && bell != nullptr)
            result = actThenAwait (display, [display, window] { sendClose (display, window); return true; },
                                   std::atoi (argv[3]), bell);
    }
    else if (command == "popups")
    {
        // Mapped override-redirect windows: tooltips and menus, which no window manager frames.
        Window root, parentOut, *children = nullptr;
        unsigned int count = 0, popups = 0;
        XQueryTree (display, DefaultRootWindow (display), &root, &parentOut, &children, &count);

        for (unsigned int i = 0; i < count; ++i)
        {
            XWindowAttributes attributes {};

            if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable
                 && attributes.override_redirect && attributes.width > 1 && attributes.height > 1)
                ++popups;
        }

        if (children != nullptr)
            XFree (children);

        std::printf ("%u\n", popups);
        result = 0;
    }
    else if (command == "focus")
    {
        // The window holding the keyboard focus, or the nearest one above it with a title.
        Window focused = 0;
        int revert = 0;
        XGetInputFocus (display, &focused, &revert);
        std::string title;

        while (focused != 0 && focused != PointerRoot && focused != DefaultRootWindow (display) && title.empty())
        {
            title = windowTitle (display, focused);
            Window root, parent, *children = nullptr;
            unsigned int count = 0;

            if (! XQueryTree (display, focused, &root, &parent, &children, &count))
                break;

            if (children != nullptr)
                XFree (children);

            focused = parent;
        }

        std::printf ("%s\n", title.c_str());
        result = 0;
    }
    else if (command == "transient")
    {
        if (const Window window = findWindow (display, argv[2]))
        {
            Window owner = 0;
            std::printf ("%s\n", XGetTransientForHint (display, window, &owner) && owner != 0 ? windowTitle (display, owner).c_str() : "");
            result = 0;
        }
    }
    else if (command == "stacking")
    {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display, DefaultRootWindow (display), XInternAtom (display, "_NET_CLIENT_LIST_STACKING", False),
                                0, 4096, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success
             && data != nullptr && format == 32)
        {
            const auto* windows = reinterpret_cast<const Window*> (data);

            for (unsigned long i = 0; i < count; ++i)
                std::printf ("%s\n", windowTitle (display, windows[i]).c_str());

            result = 0;
        }

        if (data != nullptr)
            XFree (data);
    }
    else if (command == "screenshot")
    {
        result = screenshot (display, argv[2]);
    }
    else if (command == "geometry")
    {
        if (const Window window = findWindow (display, argv[2]))
        {
            XWindowAttributes attributes {};

            if (! XGetWindowAttributes (display, window, &attributes))
            {
                XCloseDisplay (display);
                return 1;
            }

            int x = 0, y = 0;
            Window child;
            XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child);
            std::printf ("%d %d %d %d\n", x, y, attributes.width, attributes.height);
            result = 0;
        }
    }
    else if (command == "move" && argc == 4)
    {
        movePointer (display, std::atoi (argv[2]), std::atoi (argv[3]));
        result = 0;
    }
    else if (command == "click" && argc == 4)
    {
        movePointer (display, std::atoi (argv[2]), std::atoi (argv[3]));
        pressButton (display, true);
        pressButton (display, false);
        result = 0;
    }
    else if (command == "click-bell" && argc == 5)
    {
        if (const auto bell = selectBell (display))
            result = clickThenAwait (display, argv, bell);
    }
    else if (command == "key-bell" && argc == 4)
    {
        if (const auto bell = selectBell (display))
            result = actThenAwait (display, [display, argv] { return pressKeys (display, argv[2]); }, std::atoi (argv[3]), bell);
    }
    else if (command == "click-activates" && argc == 5)
    {
        const Atom active = XInternAtom (display, "_NET_ACTIVE_WINDOW", False);
        XSelectInput (display, DefaultRootWindow (display), PropertyChangeMask);
        result = clickThenAwait (display, argv, [active] (const XEvent& event)
        {
            return event.type == PropertyNotify && event.xproperty.atom == active;
        });
    }
    else if (command == "key" && argc == 3)
    {
        result = pressKeys (display, argv[2]) ? 0 : 1;
    }
    else if ((command == "key-down" || command == "key-up") && argc == 3)
    {
        result = holdKey (display, argv[2], command == "key-down") ? 0 : 1;
    }
    else if (command == "key-up-taken" && argc == 3)
    {
        result = releaseKeyTaken (display, argv[2]) ? 0 : 1;
    }
    else if (command == "type" && argc == 3)
    {
        result = typeText (display, argv[2]) ? 0 : 1;
    }
    else if (command == "window" && argc == 3)
    {
        const Window window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 320, 200, 0, 0,
                                                   WhitePixel (display, DefaultScreen (display)));
        XStoreName (display, window, argv[2]);
        XChangeProperty (display, window, XInternAtom (display, "_NET_WM_NAME", False), XInternAtom (display, "UTF8_STRING", False),
                         8, PropModeReplace, reinterpret_cast<const unsigned char*> (argv[2]), (int) std::strlen (argv[2]));
        XSelectInput (display, window, StructureNotifyMask);
        XMapWindow (display, window);

        for (XEvent event; XNextEvent (display, &event) == 0;)
        {
            if (event.type == MapNotify && event.xmap.window == window)
            {
                std::printf ("mapped\n");
                std::fflush (stdout);
            }
        }
    }
    else if (command == "drag" && argc == 6)
    {
        const int x1 = std::atoi (argv[2]), y1 = std::atoi (argv[3]), x2 = std::atoi (argv[4]), y2 = std::atoi (argv[5]);
        movePointer (display, x1, y1);
        pressButton (display, true);

        for (int step = 1; step <= 10; ++step)
            movePointer (display, x1 + (x2 - x1) * step / 10, y1 + (y2 - y1) * step / 10);

        pressButton (display, false);
        result = 0;
    }

    XCloseDisplay (display);
    return result;
}
