#pragma once

#include "imaging/pixels/KwSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

class KwImageRgbaBytes;

/** The picture formats the system decodes and encodes, and the loaders that walk them.

    Every picture decoded from a stream, a file or memory without naming a format is identified
    by asking the list below, in order, whether it understands the first bytes. The framework's
    own search functions (juce::ImageFileFormat::loadFrom, juce::ImageCache) use the framework's
    stock codecs instead; code of ours calls these functions.
*/

/** The process-wide format list: PNGImageFormat, JPEGImageFormat (default quality), the
    framework's GIF format, RAWJuceImageFormat, then nullptr.

    Built on the first call (safe against concurrent first calls) and kept until the process
    ends; the formats are owned by the list. Their decode and write operations keep no state, so
    any thread may use them at once (but never change the shared JPEG format's quality).
*/
juce::ImageFileFormat* const* getImageFormatRegistry();

/** The first format of the list that understands the stream, or nullptr when none does.
    The stream's position is restored after every test.
*/
juce::ImageFileFormat* findImageFormatForStream (juce::InputStream& input);

/** The format of the list whose file extension matches the file's, or nullptr. */
juce::ImageFileFormat* findImageFormatForFileExtension (const juce::File& file);

/** Decodes a stream with the first format that understands it.
    @returns the picture with its properties, or the null picture when no format understands
             the stream or the decode fails
*/
juce::Image loadImageFromStream (juce::InputStream& input);

/** Decodes a file through the list (buffered reading); the null picture when the file cannot be
    opened or decoded.
*/
juce::Image loadImageFromFile (const juce::File& file);

/** Decodes image-file bytes in memory through the list; the null picture for a null pointer,
    fewer than 5 bytes, or bytes no format decodes.
*/
juce::Image loadImageFromMemory (const void* data, size_t numBytes);

/** Opens a picture file as a KwImageRgbaBytes, handing back the decoded picture's properties
    ("resX", "resY", the kept JPEG markers ...).

    @param file        the picture file (PNG, JPEG, GIF or JRA, found by content)
    @param properties  when not null, receives the decoded properties (cleared on failure)
    @returns a new picture, or a null handle when the file cannot be
             read or decoded
*/
KwRef<KwImageRgbaBytes> loadPictureFile (const juce::File& file, juce::NamedValueSet* properties = nullptr);

/** Writes a picture to a file in the format its extension names (png, jpg / jpeg, jra).

    The bytes go to a temporary file in the same folder, which then replaces the target, so a
    failed write leaves an existing file as it was. JPEG is written at the default quality.

    @returns false for an unknown extension, a null picture or any failed write
*/
bool writeImageToFile (const juce::Image& image, const juce::File& file);
