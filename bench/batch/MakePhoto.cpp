// morvane-bench-photo: writes a photo-like JPEG of the given size for timing the batch job, or a
// PNG whose alpha runs from clear at the left edge to opaque at the right, with a fully clear
// border of one pixel, for the comparisons that need transparency.
//
//   morvane-bench-photo WIDTH HEIGHT OUTPUT.jpg|OUTPUT.png

#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PngFormat.h"
#include "support/TestPictures.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: morvane-bench-photo WIDTH HEIGHT OUTPUT.jpg|OUTPUT.png\n");
        return 2;
    }

    const int width = juce::String (argv[1]).getIntValue();
    const int height = juce::String (argv[2]).getIntValue();
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[3]));
    auto photo = TestPictures::makePhotoLike (width, height, 3);

    if (photo == nullptr || ! photo->isValid())
    {
        std::fprintf (stderr, "morvane-bench-photo: cannot make a %d x %d picture\n", width, height);
        return 1;
    }

    const bool png = output.hasFileExtension ("png");

    if (png)
    {
        // Alpha first in each pixel; every level from 0 to 255 occurs across a wide picture.
        auto* pixels = photo->getPixels();

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                pixels[(static_cast<std::size_t> (y) * static_cast<std::size_t> (width) + static_cast<std::size_t> (x)) * 4]
                    = border ? 0 : static_cast<std::uint8_t> (x * 255 / juce::jmax (1, width - 1));
            }
    }

    juce::Image image;
    toImage (*photo, image);
    photo.reset();
    image.getProperties()->set ("resX", 300);
    image.getProperties()->set ("resY", 300);

    output.deleteFile();
    juce::FileOutputStream out (output);
    JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);
    PNGImageFormat pngFormat;
    juce::ImageFileFormat& format = png ? static_cast<juce::ImageFileFormat&> (pngFormat) : jpeg;

    if (! out.openedOk() || ! format.writeImageToStream (image, out))
    {
        std::fprintf (stderr, "morvane-bench-photo: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
