#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

/** A colour as four bytes in memory order alpha, red, green, blue. */
using ColorWord = std::array<std::uint8_t, 4>;

/** Told when the saved-colours list changes. */
class ColorHistoryChangedCallback
{
public:
    virtual ~ColorHistoryChangedCallback() = default;

    /** @param colors       a copy of the list, most recent first
        @param userChange   true after an addition, a removal or a reset; false after a palette
                            was read
    */
    virtual void colorHistoryChanged (const std::vector<ColorWord>& colors, bool userChange) = 0;
};

/** The user's list of saved colours: a fixed-capacity list, most recent first, kept in its own
    small settings file ("Color History.plist" in the per-user folder: one "VALUE" element per key,
    keys "red<i>", "green<i>", "blue<i>", "alpha<i>") and copied into and out of property sets as a
    palette ("totalColors", then "ColorRed<i>", "ColorGreen<i>", "ColorBlue<i>", "ColorAlpha<i>").

    Every change writes the settings file at once, through a temporary file that replaces the old
    one. Stored numbers come from outside: each byte is clamped to 0-255 and a palette's count to
    0-maxPaletteColors, so a hostile file can neither hang the reader nor exhaust memory.

    Message thread only.
*/
class ColorHistoryStore
{
public:
    /** The most entries a palette read from a property set may bring in. */
    static constexpr int maxPaletteColors = 256;

    /** The largest settings file that is read; a larger one counts as unreadable. */
    static constexpr juce::int64 maxFileBytes = 1024 * 1024;

    /** An empty list; nothing is read until loadHistoryFile.
        @param settingsFile  the "Color History" file (its folder is created when it is written)
        @param capacity      the most colours the list holds after an addition (clamped to
                             0-maxPaletteColors)
    */
    explicit ColorHistoryStore (const juce::File& settingsFile, int capacity = 27);

    /** "Color History.plist" in the application's per-user folder ("Morvane" under the user's
        application-data folder).
    */
    static juce::File defaultFile();

    std::vector<ColorWord> getColors() const { return colors; }

    /** Replaces the list and writes the settings file; the listener is not told. */
    void setColors (const std::vector<ColorWord>& newColors);

    /** Not owned; null for none. */
    void setListener (ColorHistoryChangedCallback* newListener) noexcept { listener = newListener; }
    ColorHistoryChangedCallback* getListener() const noexcept { return listener; }

    bool containsColor (const ColorWord& colour) const;

    /** Puts colour at the front unless it is present; drops entries beyond the capacity, writes
        the file and tells the listener (true). Nothing when the colour is present.
    */
    void addColor (const ColorWord& colour);

    /** Removes every entry equal to colour, writes the file and tells the listener (true).
        Nothing when the colour is absent.
    */
    void removeColor (const ColorWord& colour);

    /** capacity entries of transparent black; tells the listener (true); writes the file. */
    void reset();

    /** Writes the four keys of every entry into the settings file (keys of higher indexes already
        in the file stay) and saves it now.
        @returns false when the file could not be written (the old one is left as it was)
    */
    bool saveHistoryFile();

    /** Empties the list and reads capacity entries from the settings file (a missing key, or a
        missing or unreadable file, reads 0). The listener is not told.
    */
    void loadHistoryFile();

    /** Sets "totalColors" and the four colour keys of each entry in properties. */
    void writePaletteProperties (juce::PropertySet& properties) const;

    /** Replaces the list by the palette in properties: "totalColors" entries (missing: capacity;
        clamped to 0-maxPaletteColors), missing colour keys read 0. Tells the listener (false) and
        writes the settings file.
    */
    void readPaletteProperties (const juce::PropertySet& properties);

    int getCapacity() const noexcept { return capacity; }
    const juce::File& getFile() const noexcept { return file; }

private:
    void notify (bool userChange);

    juce::File file;
    int capacity;
    ColorHistoryChangedCallback* listener = nullptr;
    std::vector<ColorWord> colors;

    JUCE_DECLARE_NON_COPYABLE (ColorHistoryStore)
};
