#include "document/PictureOpener.h"

#include "document/ExifResolution.h"
#include "document/PictureRef.h"
#include "document/TiffPictureFile.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/pixels/ImageTransforms.h"

namespace PictureOpener
{
bool isTiffPath (const juce::String& path)
{
    if (path.endsWithIgnoreCase ("tif") || path.endsWithIgnoreCase ("tiff"))
        return true;

    const int dot = path.lastIndexOfChar ('.');
    return dot >= 0 && dot > path.lastIndexOfChar ('/') && path.substring (dot).toLowerCase().contains ("tif");
}

bool isJpegPath (const juce::String& path)
{
    return path.endsWithIgnoreCase ("jpg") || path.endsWithIgnoreCase ("jpeg");
}

KwRef<KwImageRgbaBytes> turnUpright (KwRef<KwImageRgbaBytes> picture, int orientation)
{
    if (picture == nullptr)
        return picture;

    switch (orientation)
    {
        case 2: picture->flip (true); return picture;
        case 3: return takePicture (rotated180 (*picture));
        case 4: picture->flip (false); return picture;
        case 5: { picture->flip (true); return takePicture (rotated90Anticlockwise (*picture)); }
        case 6: return takePicture (rotated90Clockwise (*picture));
        case 7: { picture->flip (true); return takePicture (rotated90Clockwise (*picture)); }
        case 8: return takePicture (rotated90Anticlockwise (*picture));
        default: return picture;
    }
}

Opened open (const juce::File& file)
{
    Opened result;

    if (! file.existsAsFile())
        return result;

    const auto path = file.getFullPathName();

    if (isTiffPath (path))
    {
        auto tiff = TiffPictureFile::read (file);
        result.fullSize = std::move (tiff.picture);
        result.dpiX = tiff.dpiX;
        result.dpiY = tiff.dpiY;
        return result;
    }

    auto picture = takePicture (loadPictureFile (file, &result.properties));

    if (picture == nullptr || ! picture->isValid())
    {
        result.properties.clear();
        return result;
    }

    result.dpiX = (float) (double) result.properties.getWithDefault ("resX", 72.0);
    result.dpiY = (float) (double) result.properties.getWithDefault ("resY", 72.0);

    if (isJpegPath (path))
    {
        const int orientation = ExifOrientation::readFromProperties (result.properties);

        if (orientation >= 2 && orientation <= 8)
        {
            picture = turnUpright (std::move (picture), orientation);

            if (picture == nullptr)
            {
                result.properties.clear();
                return result;
            }

            ExifOrientation::resetInProperties (result.properties);
        }

        const auto exif = ExifResolution::readFromProperties (result.properties);

        if (exif.x > 0.0 || exif.y > 0.0)
        {
            result.dpiX = (float) (exif.x > 0.0 ? exif.x : exif.y);
            result.dpiY = (float) (exif.y > 0.0 ? exif.y : exif.x);
        }
    }

    result.fullSize = std::move (picture);
    return result;
}
}
