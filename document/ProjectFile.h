#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

/** The project container and the user presets written in it.

    Layout, all integers 32-bit little-endian:
        "VER3", int32 thumbnail offset, int32 thumbnail length,
        the property payload (KwPropertySet::writeBinaryPairs),
        the thumbnail: a complete 400 x 400 JPEG file, to the end of the file.
    Read too: "VER2" followed by the payload, and the untagged older form (an int32 that is
    skipped, the layer settings as NUL-ended plist XML text, then the full-size picture as an
    "IMAG" block).

    A project payload holds the layer stack and colour history the caller gives, then the
    full-size picture under "ORIG_IMAGE" (compressed, key "ORIG_IMAGE_data") and the two
    resolutions "doc_WidthDPI" and "doc_HeightDPI".

    Every write goes through AtomicFileWriter: a file that exists is either replaced whole or
    left as it was. Readers fill a fresh ProjectContents and answer a failed result, never half a
    document; putting the contents into the workspace is the caller's step.
*/
namespace ProjectFile
{
    /** The project extension without its dot. */
    constexpr const char* extension = "mvd";

    /** The side of the square thumbnail. */
    constexpr int thumbnailSide = 400;

    /** Largest project file read (bytes). */
    constexpr std::int64_t maxFileBytes = std::int64_t (1) << 31;

    /** Largest preset (settings) file read (bytes). A preset holds a few dozen settings (a
        stack of layers a few hundred) and pictures that decode to at most
        StoredPictureBudget::presetBytes, which stored as compressed text take at most about
        86 MiB: anything larger is no preset, and reading it would hold the window.
    */
    constexpr std::int64_t maxSettingsFileBytes = std::int64_t (96) << 20;

    /** The most pairs a preset's settings may hold (see maxSettingsFileBytes). */
    constexpr int maxSettingsPairs = 10000;

    /** Which container a file was read from. */
    enum class Form { ver3, ver2, untagged };

    /** What a project file holds, as read. */
    struct Contents
    {
        KwPropertySet payload;                 ///< every pair read (stack, colours, document keys)
        KwRef<KwImageRgbaBytes> picture;       ///< the full-size picture, never null after a good read
        bool hasResolution = false;            ///< false for the untagged form (keep the old values)
        float dpiX = 72.0f, dpiY = 72.0f;
        Form form = Form::ver3;
    };

    /** Writes a project.

        @param target     the file; an existing one is replaced only when the whole write succeeded
        @param stackState the layer stack and colour history pairs (copied; not changed)
        @param fullSize   the original picture; refused when empty or wider or higher than 32,767
        @param composed   the painted result the thumbnail is made of (null: a grey thumbnail)
        @returns ok, or the reason nothing was written
    */
    juce::Result write (const juce::File& target, const KwPropertySet& stackState,
                        const KwImageRgbaBytes& fullSize, double dpiX, double dpiY,
                        const KwImageRgbaBytes* composed);

    /** Writes a preset container ("VER3", the settings pairs, the thumbnail of composed). */
    juce::Result writePreset (const juce::File& target, const KwPropertySet& settings,
                              const KwImageRgbaBytes* composed);

    /** Reads a project file into out (which should be fresh). The full-size picture and every
        picture folded into the stored layer settings share one StoredPictureBudget (the payload's
        getPictureBudget). On failure out may hold partial
        data and must be dropped. Only a regular file of at most maxFileBytes is read, without
        blocking on what the path names (RegularFile): a fifo, a device or a folder fails at
        once, with a message naming the file and the reason. */
    juce::Result read (const juce::File& file, Contents& out);

    /** The same from bytes in memory. */
    juce::Result readFromMemory (const void* data, std::size_t size, Contents& out);

    /** Reads preset settings in the "VER3", "VER2" or plist XML form. The pictures folded into
        them are decoded only when a reader asks for one, and then held to one budget of
        StoredPictureBudget::presetBytes for the whole file.

        More than maxSettingsFileBytes, or more than maxSettingsPairs pairs, is refused as too
        large before the pairs are read: the binary forms' stored count says so, and plist text is
        held to XmlText::readPlist's markup rule for that many pairs.

        @param tooLarge  when not null, tells whether the settings were refused for their size
        @returns false (out left as it was) for anything else, a truncated container, no pairs or
                 too large a preset
    */
    bool readSettings (const void* data, std::size_t size, KwPropertySet& out, bool* tooLarge = nullptr);

    /** readSettings over a regular file of at most maxSettingsFileBytes (see read); false for
        any other file, and too large (tooLarge) for a larger one, which is not read. */
    bool readSettingsFile (const juce::File& file, KwPropertySet& out, bool* tooLarge = nullptr);

    /** The 400 x 400 JPEG thumbnail of a picture: scaled to cover the square (area average),
        centred, over opaque grey. Null or empty: plain grey. Empty block when encoding failed.
    */
    juce::MemoryBlock makeThumbnail (const KwImageRgbaBytes* composed);

    /** The project path for a chosen one: ".mvd" appended, or put in place of another ending. */
    juce::File withProjectExtension (const juce::File& chosen);
}
