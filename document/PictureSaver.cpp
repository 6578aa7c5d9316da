#include "document/PictureSaver.h"

#include "imaging/formats/TiffPictureFile.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PngFormat.h"
#include "imaging/pixels/Compositing.h"
#include "platform/AtomicFileWriter.h"

namespace PictureSaver
{
Kind kindOf (const juce::String& path)
{
    if (path.endsWithIgnoreCase ("png"))
        return Kind::png;
    if (path.endsWithIgnoreCase ("tiff") || path.endsWithIgnoreCase ("tif"))
        return Kind::tiff;
    if (path.endsWithIgnoreCase ("jpg") || path.endsWithIgnoreCase ("jpeg"))
        return Kind::jpeg;
    return Kind::none;
}

juce::File withExtension (const juce::File& target, const juce::String& fallbackExtension)
{
    if (target.getFileExtension().isNotEmpty() || fallbackExtension.isEmpty())
        return target;

    return juce::File (target.getFullPathName() + (fallbackExtension.startsWithChar ('.') ? "" : ".") + fallbackExtension);
}

juce::File firstFreeName (const juce::File& target)
{
    if (! target.exists())
        return target;

    const auto folder = target.getParentDirectory();
    const auto stem = target.getFileNameWithoutExtension();
    const auto extension = target.getFileExtension();

    for (int n = 1;; ++n)
    {
        const auto candidate = folder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);

        if (! candidate.exists())
            return candidate;
    }
}

juce::NamedValueSet fileProperties (const Settings& settings)
{
    juce::NamedValueSet properties (settings.properties);
    properties.set ("resX", (double) settings.dpiX);
    properties.set ("resY", (double) settings.dpiY);
    return properties;
}

juce::Result save (KwImageRgbaBytes& picture, const juce::File& target, const Settings& settings)
{
    const auto kind = kindOf (target.getFullPathName());

    if (kind == Kind::none)
        return juce::Result::fail ("Cannot write " + target.getFullPathName()
                                   + ": the name must end in .png, .jpg, .jpeg, .tif or .tiff");

    if (! picture.isValid())
        return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": there is no picture");

    if (kind == Kind::tiff)
    {
        juce::MemoryBlock bytes;

        if (! TiffPictureFile::write (picture, settings.dpiX, settings.dpiY, bytes))
            return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": the picture could not be encoded");

        return AtomicFileWriter::write (target, [&] (juce::OutputStream& out) { return out.write (bytes.getData(), bytes.getSize()); },
                                   "the picture could not be written");
    }

    if (kind == Kind::jpeg)
    {
        // Flattened onto white, every pixel is opaque: the encoder reads the rows in place.
        compositeOntoColour (picture, 0xffffffffu);

        const auto properties = fileProperties (settings);

        return AtomicFileWriter::write (target, [&] (juce::OutputStream& out)
        {
            JPEGImageFormat jpeg;
            jpeg.setQuality (-1.0f);
            return jpeg.writePicture (picture, properties, out);
        }, "the picture could not be encoded");
    }

    juce::ImagePixelData::Ptr pixelData;
    convertToImageInPlace (picture, pixelData);
    juce::Image image (pixelData);

    if (image.isNull())
        return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": there is no picture");

    *image.getProperties() = fileProperties (settings);

    return AtomicFileWriter::write (target, [&] (juce::OutputStream& out)
    {
        PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }, "the picture could not be encoded");
}
}
