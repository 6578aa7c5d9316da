#pragma once

#include <juce_core/juce_core.h>

/** What the framework reads from the process by itself, kept to names it can read.

    Our own code reads names only through NativePath, but a few of the framework's readings
    happen without being asked, and each takes the system's bytes for UTF-8: its font scan
    (the first text a program draws) reads the current folder on every font folder, expands
    "~/.fonts" and the "xdg" folders of fonts.conf from $HOME and $XDG_DATA_HOME, and lists every
    font folder's tree with its own iterator. A name there that is not UTF-8 overruns the
    framework's text: "\xe0." decodes to a 0 that ends the count of characters while the copy
    goes on to the real end of the bytes.

    A program that draws text calls settle() before the framework starts, once the relative names
    of its command line have been resolved (NativePath::resolve): afterwards the framework is
    never handed such a name.

    Thread: the process's first thread, before other threads start (it changes the current folder
    and the environment).
*/
namespace FrameworkReadings
{
    /** leaveUnreadableCurrentFolder and settleFontFolders. */
    void settle();

    /** When the current folder's name is not UTF-8 (or cannot be read), makes "/" the current
        folder, so that the framework's readings of it (File::getCurrentWorkingDirectory, which
        its font scan calls for every font folder) get a name they can read. A relative name
        resolved afterwards is taken from "/".
        @returns true when the process moved
    */
    bool leaveUnreadableCurrentFolder();

    /** Sets JUCE_FONT_PATH, which the framework's font scan reads before fonts.conf, to the font
        folders it would scan (those of $JUCE_FONT_PATH when that is set, else those of the first
        fonts.conf it reads), expanded as the framework expands them but under their own bytes,
        and kept to the folders it can read (readableFontFolders). With none left it names the
        framework's own last resort, so that the scan never turns to fonts.conf and $HOME itself.
    */
    void settleFontFolders();

    /** The folders a fonts.conf names in its top-level <dir> elements, expanded as the
        framework's font scan expands them: prefix="xdg" under xdgDataHome, a leading "~/" under
        home ("~user" is dropped), a relative name from the current folder.
        @param xdgDataHome  the base of the "xdg" folders ($XDG_DATA_HOME, else ~/.local/share)
        @param folders      receives the folders, in the file's order
        @returns false, naming none, when the bytes are not XML (the framework then tries the
                 next fonts.conf)
    */
    bool readFontConfFolders (const juce::MemoryBlock& fontsConf, const juce::File& home,
                              const juce::File& xdgDataHome, juce::Array<juce::File>& folders);

    /** Of folders, those the framework can scan safely: existing folders whose paths are UTF-8
        without ";" or "," (the separators of JUCE_FONT_PATH) and whose whole trees (links to
        folders followed, as the framework's recursive scan follows them) hold only UTF-8 names
        and lead round no loop. A folder whose tree holds such a name, or a link back to a
        folder above, gives way to the parts of its tree that hold none: its clean folders,
        each counted whole.
    */
    juce::StringArray readableFontFolders (const juce::Array<juce::File>& folders);
}
