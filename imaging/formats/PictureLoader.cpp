/*
 * Chooses a reader by the ending of the file name, then turns pictures named as JPEG upright from
 * the Exif markers that the reader left in the property set.
 */
#include "imaging/formats/PictureLoader.h"

#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/TiffPictureFile.h"
#include "platform/NativePath.h"

KwRef<KwImageRgbaBytes> loadImageFileWithOrientation (juce::String path, std::int64_t maxTiffPixels)
{
    if (! NativePath::isAbsolute (path))
        return nullptr;

    const auto file = NativePath::resolve (path);
    const auto name = file.getFileName();

    if (name.endsWithIgnoreCase ("tif") || name.endsWithIgnoreCase ("tiff"))
        return TiffPictureFile::read (file, maxTiffPixels).picture;

    juce::NamedValueSet properties;
    auto picture = loadPictureFile (file, &properties);

    // A failed load leaves here as null, so the turning below gets a real picture.
    if (picture == nullptr || ! (name.endsWithIgnoreCase ("jpg") || name.endsWithIgnoreCase ("jpeg")))
        return picture;

    // Mirrored orientations (2, 4, 5, 7) are left as stored.
    const int orientation = ExifOrientation::readFromProperties (properties);

    // Orientation 1 and unknown values also fall through unchanged.
    if (orientation == 3 || orientation == 6 || orientation == 8)
        return ExifOrientation::turnUpright (std::move (picture), orientation);

    return picture;
}
