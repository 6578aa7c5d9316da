#include "imaging/formats/ImageFormats.h"

#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JraFormat.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/formats/PngFormat.h"

namespace
{
    struct FormatList
    {
        PNGImageFormat png;
        JPEGImageFormat jpeg;
        juce::GIFImageFormat gif;
        RAWJuceImageFormat jra;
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
    const auto start = input.getPosition();

    for (auto* const* format = getImageFormatRegistry(); *format != nullptr; ++format)
    {
        const bool found = (*format)->canUnderstand (input);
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
    juce::FileInputStream stream (file);

    if (! stream.openedOk())
        return {};

    juce::BufferedInputStream buffered (stream, 8192);
    return loadImageFromStream (buffered);
}

juce::Image loadImageFromMemory (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes < 5)
        return {};

    juce::MemoryInputStream stream (data, numBytes, false);
    return loadImageFromStream (stream);
}

KwRef<KwImageRgbaBytes> loadPictureFile (const juce::File& file, juce::NamedValueSet* properties)
{
    if (properties != nullptr)
        properties->clear();

    const auto image = loadImageFromFile (file);

    if (! image.isValid())
        return nullptr;

    auto picture = KwRef<KwImageRgbaBytes>::adopt (new (std::nothrow) KwImageRgbaBytes (image));

    if (picture == nullptr || ! picture->isValid())
        return nullptr;

    if (properties != nullptr)
        *properties = *image.getProperties();

    return picture;
}

bool writeImageToFile (const juce::Image& image, const juce::File& file)
{
    auto* format = findImageFormatForFileExtension (file);

    if (format == nullptr || dynamic_cast<juce::GIFImageFormat*> (format) != nullptr || ! image.isValid())
        return false;

    juce::TemporaryFile temp (file);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! format->writeImageToStream (image, out))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}
