#include "imaging/formats/JraFormat.h"

#include "imaging/pixels/PixelLimits.h"

namespace
{
    std::size_t jraRowBytes (int width, bool hasAlpha)
    {
        const auto w = (std::size_t) juce::jmax (1, width);
        return hasAlpha ? 4 * w : (3 * w + 3) & ~(std::size_t) 3;
    }
}

juce::String RAWJuceImageFormat::getFormatName()                       { return "JRA"; }
bool RAWJuceImageFormat::usesFileExtension (const juce::File& file)    { return file.hasFileExtension ("jra"); }

bool RAWJuceImageFormat::canUnderstand (juce::InputStream& input)
{
    char header[3];
    return input.read (header, 3) == 3 && header[0] == 'J' && header[1] == 'R' && header[2] == 'A';
}

juce::Image RAWJuceImageFormat::decodeImage (juce::InputStream& input)
{
    char signature[3];

    if (input.read (signature, 3) != 3)
        return {};

    const int width = input.readInt();
    const int height = input.readInt();
    const bool hasAlpha = input.readInt() != 0;

    if (! PixelLimits::isAcceptableSize (width, height) || input.isExhausted())
        return {};

    juce::Image image (hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);

    if (! image.isValid())
        return {};

    const auto rowBytes = jraRowBytes (width, hasAlpha);
    bool anyRead = false;

    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        if ((std::size_t) bitmap.lineStride < rowBytes)
            return {};

        for (int y = 0; y < height; ++y)
        {
            const auto got = input.read (bitmap.getLinePointer (y), (int) rowBytes);

            if (got > 0)
                anyRead = true;

            if (got < (int) rowBytes)
                break;
        }
    }

    return anyRead ? image : juce::Image();
}

bool RAWJuceImageFormat::writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream)
{
    if (! sourceImage.isValid())
        return false;

    // Only RGB and ARGB memory has the layout this format describes.
    const juce::Image image = sourceImage.getFormat() == juce::Image::SingleChannel
                                  ? sourceImage.convertedToFormat (juce::Image::ARGB)
                                  : sourceImage;
    const bool hasAlpha = image.getFormat() != juce::Image::RGB;

    if (! (destStream.writeByte ('J') && destStream.writeByte ('R') && destStream.writeByte ('A')
            && destStream.writeInt (image.getWidth()) && destStream.writeInt (image.getHeight())
            && destStream.writeInt (hasAlpha ? 1 : 0)))
        return false;

    const auto rowBytes = jraRowBytes (image.getWidth(), hasAlpha);
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);

    if ((std::size_t) bitmap.lineStride < rowBytes)
        return false;

    for (int y = 0; y < image.getHeight(); ++y)
        if (! destStream.write (bitmap.getLinePointer (y), rowBytes))
            return false;

    return true;
}
