#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** Everything the program takes from the framework beyond its published interface, in the
    modules without windows: its message loop's list of descriptors, its application main, the X
    libraries it loads, the name of its timer thread and the rules of its font scan. The window
    system's part is in frameworkinternals/gui/WindowSystemInternals.h; nothing else in the
    program reaches past the framework's interface or loads a library by hand
    (scripts/check-layering.py holds that).

    Written against one version of the framework: the build refuses another (the configure step
    compares the framework's package with MORVANE_FRAMEWORK_VERSION in the top-level
    CMakeLists.txt, and these sources compare the framework's version macros with it). On a new
    version, compare each entry with the framework's source named beside it and run the tests
    that hold them: ApplicationLoop (the loop's descriptors, the application main),
    FrameworkReadings (the font scan), and under an X server DisplayEvents (the display callback
    and Xlib's hooks), DisplayTransientMark (the calls on the display's connection),
    DisplayRepaints (the windows' timers and back buffers) and DisplayTooltips (the tooltip
    window); then change MORVANE_FRAMEWORK_VERSION.
*/
namespace FrameworkInternals
{
    //==============================================================================
    // The message loop: juce_events/native/juce_linux_Messaging.cpp (InternalRunLoop), reached
    // through juce_events/native/juce_linux_EventLoopInternal.h.

    /** The descriptors whose callbacks the framework's message loop holds: its message queue's,
        the display's and every one registered with juce::LinuxEventLoop::registerFdCallback.
        Message thread.
    */
    std::vector<int> watchedDescriptors();

    /** Calls the callback registered for fd, as the framework's loop does once fd is readable;
        does nothing when no callback is registered for it (any longer). The callback is looked
        up at the call, so one that an earlier callback unregistered is never called. Message
        thread.
    */
    void callDescriptorCallback (int fd);

    //==============================================================================
    // The application: juce_events/messages/juce_ApplicationBase.cpp (JUCEApplicationBase::main)
    // and juce_core/native/juce_linux_Files.cpp (juce_argc, juce_argv, not exported).

    /** Runs the application that juce::JUCEApplicationBase::createInstance makes, as the
        framework's own main does: its parameters are taken from argv, the framework is started
        (which installs its own Ctrl+C handler) and stopped around it, and initialiseApp and
        shutdownApp are called; but loop runs instead of the framework's message loop (it
        returns once the application is asked to quit).

        @param argv             the command line as the framework is to read it (as UTF-8); kept
                                until the call returns
        @param frameworkStarted called once the framework runs, before the application starts
        @param loop             runs the application's events
        @returns the process's exit status (1 when no application could be made)
    */
    int runApplication (int argc, const char* const* argv, const std::function<void()>& frameworkStarted,
                        const std::function<void()>& loop);

    //==============================================================================
    // The X libraries: juce_gui_basics/native/x11/juce_linux_X11_Symbols.cpp, which opens them
    // when the framework's first window opens the display (its window system's part is in
    // frameworkinternals/gui/WindowSystemInternals.h).

    /** The X libraries the framework opens at run time and closes again at quit, Xlib first. The
        program links none of them.
    */
    constexpr const char* windowSystemLibraries[] = { "libX11.so.6", "libXext.so.6", "libXcursor.so.1",
                                                      "libXinerama.so.1", "libXrandr.so.2", "libXrender.so.1" };

    /** An entry point of Xlib, the first of windowSystemLibraries: the program's one way to Xlib.
        The library is opened at the first call where the framework has not opened it yet, and
        stays loaded for the life of the process, so an entry point once found stays valid. Any
        thread.

        @param name  the entry point's name, such as "XBell"
        @returns null where Xlib is not installed (the batch job needs none) or has no such entry
    */
    void* xlibEntryPoint (const char* name);

    /** xlibEntryPoint as the function it is: xlib<decltype (&XBell)> ("XBell"). */
    template <typename Function>
    Function xlib (const char* name)
    {
        return reinterpret_cast<Function> (xlibEntryPoint (name));
    }

    //==============================================================================
    // juce_events/timers/juce_Timer.cpp (TimerThread)

    /** The name of the thread the framework starts for its timers, with the first timer. */
    constexpr const char* timerThreadName = "JUCE Timer";

    //==============================================================================
    // The font scan that the framework runs when a program first draws text:
    // juce_graphics/native/juce_linux_Fonts.cpp (FTTypefaceList::getDefaultFontDirectories) and
    // juce_graphics/native/juce_freetype_Fonts.cpp (FTTypefaceList::scanFontPaths).
    //
    // It reads its list of folders from listVariable, split at any of listSeparators, empty
    // names dropped; without one, from the first of configurationFiles that parses as XML: the
    // trimmed text of each top-level <dir> element (empty ones dropped), one whose prefix
    // attribute is xdgPrefix taken under $XDG_DATA_HOME (xdgDataHomeWhenBlank when that is
    // blank after its leading spaces); with no folder at all, lastResortFolder. Each name is
    // then taken from the current folder as juce::File::getChildFile takes it (a leading "~"
    // names a home folder), and its whole tree is listed, links to folders followed, for font
    // files. Every name it meets on the way is read as UTF-8.
    namespace FontScan
    {
        constexpr const char* listVariable = "JUCE_FONT_PATH";
        constexpr const char* listSeparators = ";,";
        constexpr const char* configurationFiles[] = { "/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf",
                                                       "/usr/local/etc/fonts/fonts.conf", "/usr/share/defaults/fonts/fonts.conf" };
        constexpr const char* folderElement = "dir";
        constexpr const char* xdgPrefix = "xdg";
        constexpr const char* xdgDataHomeWhenBlank = "~/.local/share";
        constexpr const char* lastResortFolder = "/usr/X11R6/lib/X11/fonts";
    }
}
