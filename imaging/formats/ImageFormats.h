#pragma once

#include "imaging/formats/PixelRows.h"
#include "imaging/formats/TruncationRule.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/KwSmartPtr.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/** The picture formats the system decodes and encodes, and the loaders that walk them.

    Every picture decoded from a stream, a file or memory without naming a format is identified
    by asking the list below, in order, whether it understands the first bytes. The framework's
    own search functions (juce::ImageFileFormat::loadFrom, juce::ImageCache) use the framework's
    stock codecs instead; code of ours calls these functions.
*/

/** The largest picture file the file loaders open (4 GiB); files are read in pieces, never whole. */
constexpr std::int64_t maxPictureFileBytes = std::int64_t (4) << 30;

/** The process-wide format list: PNGImageFormat, JPEGImageFormat (default quality),
    GIFImageFormat, RAWJuceImageFormat, then nullptr.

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
    opened (see RegularFile::open: only a regular file of at most maxPictureFileBytes) or decoded.
*/
juce::Image loadImageFromFile (const juce::File& file);

/** Decodes image-file bytes in memory through the list; the null picture for a null pointer,
    fewer than 5 bytes, or bytes no format decodes.
*/
juce::Image loadImageFromMemory (const void* data, size_t numBytes);

/** Decodes a picture straight into a KwImageRgbaBytes: PNG, JPEG, GIF and JRA with our own
    decoders (no framework picture on the way).

    This is the program's own load path; every rule of the readers holds (size cap before any
    allocation, truncation rule, cost bounded by what the stream holds: see PNGImageFormat,
    JPEGImageFormat, GIFImageFormat, RAWJuceImageFormat).

    @param input           the stream, at the file's first byte
    @param properties      when not null, receives the decoded properties ("resX", "resY", the
                           kept JPEG markers ...); cleared on failure
    @param refusedForSize  when not null, receives whether the decoder refused the stream for its
                           size, as its own header reader found it (whatever comes before the
                           size in the file): more pixels than PixelLimits::maxPixels, or a JPEG
                           side above what the library takes
    @param rowsRead        when not null, receives how far the picture's data reached (rows read
                           of its stored height, TruncationRule::RowsRead): read is below height
                           when the data ended early and the rest was filled; zero without a picture
    @returns the picture, or null when no format understands the stream, the decoder refuses it
             or memory runs out
*/
KwRef<KwImageRgbaBytes> loadPictureFromStream (juce::InputStream& input, juce::NamedValueSet* properties = nullptr,
                                               bool* refusedForSize = nullptr,
                                               TruncationRule::RowsRead* rowsRead = nullptr);

/** The size loadPictureFromStream would give the stream's picture, from the format's own header
    reader alone (the same one, with the checks it makes before the pixels), no pixels decoded.

    @param input       the stream, at the file's first byte; its position afterwards is unspecified
    @param properties  when not null, receives a JPEG's kept markers (see
                       JPEGImageFormat::readPictureSize), else is cleared
    @returns false when no format understands the stream or its header reader refuses it
*/
bool readPictureSizeFromStream (juce::InputStream& input, int& width, int& height, juce::NamedValueSet* properties = nullptr);

/** loadPictureFromStream over bytes in memory; null for a null pointer or fewer than 5 bytes. */
KwRef<KwImageRgbaBytes> loadPictureFromMemory (const void* data, size_t numBytes, juce::NamedValueSet* properties = nullptr);

/** Opens a picture file as a KwImageRgbaBytes (see loadPictureFromStream), reading it in pieces.

    @param file        the picture file (PNG, JPEG, GIF or JRA, found by content); only a regular
                       file of at most maxPictureFileBytes is opened (see RegularFile::open), so a
                       fifo or a device never blocks or costs more than that
    @param properties  when not null, receives the decoded properties (cleared on failure)
    @returns a new picture, or a null handle when the file cannot be read or decoded
*/
KwRef<KwImageRgbaBytes> loadPictureFile (const juce::File& file, juce::NamedValueSet* properties = nullptr);

/** The size loadPictureFile() would give a JPEG file, from its header alone (opened as
    loadPictureFile() opens it). False for another format or a refused header.
*/
bool readJpegFileSize (const juce::File& file, int& width, int& height);

/** Writes one of our pictures to a file in the format its extension names (png: RGBA, jpg /
    jpeg: at the default quality, jra), with the resolution and kept markers of properties.

    The program's own save path: the encoders read the picture's rows in place. The file is
    written through AtomicFileWriter: an existing file is replaced only by a complete, synced
    new one, a folder is never replaced, and a failure leaves the target as it was.

    @returns ok, or a failed result whose message names the file and says why (unknown
             extension, empty picture, the system's reason for a failed write)
*/
juce::Result writePictureToFile (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties, const juce::File& file);

/** Writes a JPEG file (at the default quality) from rows pulled one at a time, as
    writePictureToFile does for a whole picture: the same bytes for the same rows, through
    AtomicFileWriter. A source that gives a null row makes the write fail and leaves the target
    as it was.
    @returns ok, or a failed result naming the file and the reason (a file name not ending in
             .jpg or .jpeg, an empty source, a stopped source, the system's reason for a failed write)
*/
juce::Result writeJpegRowsToFile (PixelRows::Source& rows, const juce::NamedValueSet& properties, const juce::File& file);

/** Writes a framework picture, with its own properties, as writePictureToFile does.
    @returns ok, or a failed result naming the file and the reason
*/
juce::Result writeImageToFile (const juce::Image& image, const juce::File& file);
