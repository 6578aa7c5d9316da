#include "document/PictureOpener.h"

#include "document/ExifResolution.h"
#include "document/PictureRef.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/TiffPictureFile.h"
#include "imaging/pixels/ImageTransforms.h"

namespace PictureOpener
{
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
    const auto stream = RegularFile::open (file, maxPictureFileBytes, result.fileStatus);

    if (stream == nullptr)
        return result;

    const bool isTiff = TiffPictureFile::canUnderstand (*stream);
    stream->setPosition (0);

    if (isTiff)
    {
        auto tiff = TiffPictureFile::readFromStream (*stream);
        result.fullSize = std::move (tiff.picture);
        result.dpiX = tiff.dpiX;
        result.dpiY = tiff.dpiY;
        return result;
    }

    juce::BufferedInputStream buffered (*stream, 65536);
    const bool isJpeg = dynamic_cast<JPEGImageFormat*> (findImageFormatForStream (buffered)) != nullptr;
    auto picture = takePicture (loadPictureFromStream (buffered, &result.properties));

    if (picture == nullptr || ! picture->isValid())
    {
        result.properties.clear();
        return result;
    }

    result.dpiX = (float) (double) result.properties.getWithDefault ("resX", 72.0);
    result.dpiY = (float) (double) result.properties.getWithDefault ("resY", 72.0);

    if (isJpeg)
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
