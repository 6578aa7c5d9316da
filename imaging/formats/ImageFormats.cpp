/*
 * Keeps one ordered list of picture formats and routes loading, size queries and saving through
 * it. Reading chooses by content: the formats are asked in turn, the stream is put back after each
 * test, and the chosen format then reads from that same position. Saving chooses by file name
 * extension and hands AtomicFileWriter a callback that encodes into the stream it is given. The
 * loaders for files and memory wrap their source in a stream and pass it to the stream functions,
 * so detection and decoding rules live in one place.
 */
#include "imaging/formats/ImageFormats.h"

#include "imaging/formats/GifFormat.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JraFormat.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/formats/PngFormat.h"
#include "platform/AtomicFileWriter.h"
#include "platform/RegularFile.h"

#include <functional>

namespace
{
    // The entries point at members of the same object, so a copied list would still point into the
    // one it was copied from; use it in place.
    struct FormatList
    {
        PNGImageFormat png;
        JPEGImageFormat jpeg;
        GIFImageFormat gif;
        RAWJuceImageFormat jra;
        // Both searches stop at the first match, so this order decides between formats that accept
        // the same input. The final nullptr is what ends their loops.
        juce::ImageFileFormat* entries[5] { &png, &jpeg, &gif, &jra, nullptr };
    };
}

juce::ImageFileFormat* const* getImageFormatRegistry()
{
    static FormatList list;
    return list.entries;
}

juce::ImageFileFormat* findImageFormatForStream (juce::InputStream& input)
{
    // Not assumed to be zero: a picture embedded further into a stream is tested from where the
    // caller stands.
    const auto start = input.getPosition();

    for (auto* const* format = getImageFormatRegistry(); *format != nullptr; ++format)
    {
        const bool found = (*format)->canUnderstand (input);
        // Done before the result is looked at, so a match is decoded from its first byte and a
        // miss leaves the stream where it was.
        input.setPosition (start);

        if (found)
            return *format;
    }

    return nullptr;
}

juce::ImageFileFormat* findImageFormatForFileExtension (const juce::File& file)
{
    for (auto* const* format = getImageFormatRegistry(); *format != nullptr; ++format)
        if ((*format)->usesFileExtension (file))
            return *format;

    return nullptr;
}

juce::Image loadImageFromStream (juce::InputStream& input)
{
    if (auto* format = findImageFormatForStream (input))
        return format->decodeImage (input);

    return {};
}

juce::Image loadImageFromFile (const juce::File& file)
{
    RegularFile::Status status;
    const auto stream = RegularFile::open (file, maxPictureFileBytes, status);

    if (stream == nullptr)
        return {};

    // Refers to the opened stream without owning it, so it must be declared after it and destroyed
    // first.
    juce::BufferedInputStream buffered (*stream, 8192);
    return loadImageFromStream (buffered);
}

juce::Image loadImageFromMemory (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < 5)
        return {};

    // The false means the bytes are not copied; they need to stay valid only until the decode
    // below returns.
    juce::MemoryInputStream stream (data, numBytes, false);
    return loadImageFromStream (stream);
}

KwRef<KwImageRgbaBytes> loadPictureFromStream (juce::InputStream& input, juce::NamedValueSet* properties, bool* refusedForSize,
                                               TruncationRule::RowsRead* rowsRead)
{
    // Results are gathered in locals and handed out only once the outcome is known, so a decoder
    // that fails halfway cannot leave partial values with the caller.
    TruncationRule::RowsRead rows;
    juce::NamedValueSet decoded;
    KwRef<KwImageRgbaBytes> picture;
    bool tooLarge = false;
    auto* format = findImageFormatForStream (input);

    // When no format matched, the pointer is null and each cast gives null, so the chain falls
    // through with no picture.
    if (dynamic_cast<PNGImageFormat*> (format) != nullptr)
    {
        picture = PNGImageFormat::decodePicture (input, decoded, &tooLarge, &rows);
    }
    else if (dynamic_cast<JPEGImageFormat*> (format) != nullptr)
    {
        picture = JPEGImageFormat::decodePicture (input, decoded, &tooLarge, &rows);
    }
    else if (dynamic_cast<GIFImageFormat*> (format) != nullptr)
    {
        picture = GIFImageFormat::decodePicture (input, decoded, &tooLarge, &rows);
    }
    else if (dynamic_cast<RAWJuceImageFormat*> (format) != nullptr)
    {
        // This decoder takes no property set, so a successful load here gives the caller an empty
        // one.
        picture = RAWJuceImageFormat::decodePicture (input, &tooLarge, &rows);
    }

    if (refusedForSize != nullptr)
        *refusedForSize = picture == nullptr && tooLarge;

    if (rowsRead != nullptr)
        *rowsRead = picture != nullptr ? rows : TruncationRule::RowsRead();

    // The caller's set is replaced as a whole, not merged, so entries from an earlier load never
    // survive.
    if (properties != nullptr)
        *properties = picture != nullptr ? decoded : juce::NamedValueSet();

    return picture;
}

bool readPictureSizeFromStream (juce::InputStream& input, int& width, int& height, juce::NamedValueSet* properties)
{
    // Cleared up front because only the JPEG reader below receives the set; the other paths rely
    // on this.
    if (properties != nullptr)
        properties->clear();

    auto* format = findImageFormatForStream (input);

    if (dynamic_cast<PNGImageFormat*> (format) != nullptr)
        return PNGImageFormat::readPictureSize (input, width, height);

    if (dynamic_cast<JPEGImageFormat*> (format) != nullptr)
        return JPEGImageFormat::readPictureSize (input, width, height, properties);

    if (dynamic_cast<GIFImageFormat*> (format) != nullptr)
        return GIFImageFormat::readPictureSize (input, width, height);

    if (dynamic_cast<RAWJuceImageFormat*> (format) != nullptr)
        return RAWJuceImageFormat::readPictureSize (input, width, height);

    return false;
}

KwRef<KwImageRgbaBytes> loadPictureFromMemory (const void* data, size_t numBytes, juce::NamedValueSet* properties)
{
    // Needed here as well, since the early return below never reaches loadPictureFromStream, which
    // would reset the set.
    if (properties != nullptr)
        properties->clear();

    if (data == nullptr || numBytes < 5)
        return {};

    juce::MemoryInputStream stream (data, numBytes, false);
    return loadPictureFromStream (stream, properties);
}

KwRef<KwImageRgbaBytes> loadPictureFile (const juce::File& file, juce::NamedValueSet* properties)
{
    if (properties != nullptr)
        properties->clear();

    RegularFile::Status status;
    const auto stream = RegularFile::open (file, maxPictureFileBytes, status);

    if (stream == nullptr)
        return nullptr;

    juce::BufferedInputStream buffered (*stream, 65536);
    return loadPictureFromStream (buffered, properties);
}

bool readJpegFileSize (const juce::File& file, int& width, int& height)
{
    RegularFile::Status status;
    const auto stream = RegularFile::open (file, maxPictureFileBytes, status);

    // The null test must come first, as the search dereferences the stream. The search also
    // rewinds it, so the header reader starts at the first byte.
    if (stream == nullptr || dynamic_cast<JPEGImageFormat*> (findImageFormatForStream (*stream)) == nullptr)
        return false;

    return JPEGImageFormat::readPictureSize (*stream, width, height);
}

namespace
{
    using StreamWriter = std::function<bool (juce::OutputStream&)>;

    // Checks the extension first, then the picture, and asks writerFor for an encoder only when
    // both pass. A refusal therefore returns before AtomicFileWriter is involved.
    juce::Result writeThroughFormat (const juce::File& file, bool validPicture,
                                     const std::function<StreamWriter (juce::ImageFileFormat&)>& writerFor)
    {
        auto* format = findImageFormatForFileExtension (file);

        // GIF is in the list for reading, so its extension is found; it is turned away here with
        // the same message as an unknown one.
        if (format == nullptr || dynamic_cast<GIFImageFormat*> (format) != nullptr)
            return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": unknown picture format \""
                                       + file.getFileExtension() + "\"");

        if (! validPicture)
            return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": the picture is empty");

        return AtomicFileWriter::write (file, writerFor (*format), "the picture could not be encoded");
    }
}

juce::Result writePictureToFile (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties, const juce::File& file)
{
    return writeThroughFormat (file, picture.isValid(), [&] (juce::ImageFileFormat& format) -> StreamWriter {
        if (dynamic_cast<PNGImageFormat*> (&format) != nullptr)
            return [&] (juce::OutputStream& out) { return PNGImageFormat::writePicture (picture, properties, out); };

        // A fresh JPEGImageFormat encodes at the default quality, whatever the list's shared
        // instance is set to.
        if (dynamic_cast<JPEGImageFormat*> (&format) != nullptr)
            return [&] (juce::OutputStream& out) { return JPEGImageFormat().writePicture (picture, properties, out); };

        // Only RAWJuceImageFormat gets this far, GIF having been refused in writeThroughFormat.
        // Its writer takes a framework picture, hence the conversion.
        return [&] (juce::OutputStream& out) {
            auto image = toSoftwareImage (picture, true);
            *image.getProperties() = properties;
            return image.isValid() && format.writeImageToStream (image, out);
        };
    });
}

juce::Result writeJpegRowsToFile (PixelRows::Source& rows, const juce::NamedValueSet& properties, const juce::File& file)
{
    // The writer below ignores the format found for the name, so this test is what keeps JPEG
    // bytes out of, say, a file ending in .png.
    if (! file.hasFileExtension ("jpg;jpeg"))
        return juce::Result::fail ("Cannot write " + file.getFullPathName() + ": not a JPEG file name");

    return writeThroughFormat (file, rows.getWidth() > 0 && rows.getHeight() > 0, [&] (juce::ImageFileFormat&) -> StreamWriter {
        return [&] (juce::OutputStream& out) { return JPEGImageFormat().writeRows (rows, properties, out); };
    });
}

juce::Result writeImageToFile (const juce::Image& image, const juce::File& file)
{
    // Every format goes through its virtual writer here, so a JPEG uses the list's shared
    // instance, unlike in writePictureToFile.
    return writeThroughFormat (file, image.isValid(), [&] (juce::ImageFileFormat& format) -> StreamWriter {
        return [&] (juce::OutputStream& out) { return format.writeImageToStream (image, out); };
    });
}
