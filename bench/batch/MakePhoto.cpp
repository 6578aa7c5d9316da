// morvane-bench-photo: writes a photo-like JPEG of the given size for timing the batch job.
//
//   morvane-bench-photo WIDTH HEIGHT OUTPUT.jpg

#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JuceImageConversion.h"
#include "support/TestPictures.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf (stderr, "usage: morvane-bench-photo WIDTH HEIGHT OUTPUT.jpg\n");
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

    juce::Image image;
    toImage (*photo, image);
    photo.reset();
    image.getProperties()->set ("resX", 300);
    image.getProperties()->set ("resY", 300);

    output.deleteFile();
    juce::FileOutputStream out (output);
    JPEGImageFormat jpeg;
    jpeg.setQuality (0.9f);

    if (! out.openedOk() || ! jpeg.writeImageToStream (image, out))
    {
        std::fprintf (stderr, "morvane-bench-photo: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }

    return 0;
}
