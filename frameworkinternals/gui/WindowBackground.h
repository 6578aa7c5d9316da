#pragma once

#include <cstdint>

/** The picture an X11 window shows before the program has painted it.

    When the display server maps a window it fills it with the window's background at once; the
    program's own first paint comes later, after the window manager has framed the window and
    the program has read the expose event. A window whose background is its first frame
    therefore never shows the empty (black) window in between.

    Xlib is opened at run time (FrameworkInternals::xlib), so nothing of it is linked and the
    batch job runs where no display library is installed. Message thread.
*/
namespace WindowBackground
{
    /** A picture in the layout of 32-bit pixels 0xAARRGGBB in native byte order, rows top first. */
    struct Picture
    {
        const std::uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int lineStride = 0;   ///< pixels from one row to the next
    };

    /** Makes picture the background of the window whose X11 id is window (its top-left corner at
        the window's; the picture's alpha is ignored).
        @returns false, changing nothing, without a display, for a window of an unusual depth or
                 visual, or when the picture is empty
    */
    bool setPicture (unsigned long window, const Picture& picture);

    /** Gives the window no background again (what it had before setPicture), so that the server
        fills nothing when the window grows.
    */
    void clear (unsigned long window);
}
