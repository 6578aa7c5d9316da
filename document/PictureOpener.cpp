/*
 * Turns a picture file into upright pixels with properties and resolution, and words the reasons
 * when that fails. open() and readSize() take the same path: open the file under the size limit,
 * test for TIFF, then hand everything else to the format list through a buffered stream. Their
 * orientation handling has to agree, or the size announced beforehand would differ from the
 * picture opened. whyNotOpened() takes the fileStatus and tooLarge that open() returned.
 */
#include "document/PictureOpener.h"

#include "document/ExifResolution.h"
#include "document/PictureRef.h"
#include "imaging/formats/ExifOrientation.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/TiffPictureFile.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace PictureOpener
{
Opened open (const juce::File& file)
{
    Opened result;
    const auto stream = RegularFile::open (file, maxPictureFileBytes, result.fileStatus);

    if (stream == nullptr)
        return result;

    const bool isTiff = TiffPictureFile::canUnderstand (*stream);
    // The TIFF test may have moved the stream, and whichever reader follows needs the file from
    // its first byte.
    stream->setPosition (0);

    if (isTiff)
    {
        auto tiff = TiffPictureFile::readFromStream (*stream);
        result.fullSize = std::move (tiff.picture);
        result.dpiX = tiff.dpiX;
        result.dpiY = tiff.dpiY;
        result.tooLarge = tiff.tooLarge;
        result.rows = tiff.rows;

        if (result.fullSize != nullptr)
            result.properties = std::move (tiff.metadata);

        return result;
    }

    juce::BufferedInputStream buffered (*stream, 65536);
    const bool isJpeg = dynamic_cast<JPEGImageFormat*> (findImageFormatForStream (buffered)) != nullptr;
    auto picture = takePicture (loadPictureFromStream (buffered, &result.properties, &result.tooLarge, &result.rows));

    // The loader was given the properties and rows to fill, so they are emptied on failure;
    // tooLarge is kept because it tells the caller why.
    if (picture == nullptr || ! picture->isValid())
    {
        result.properties.clear();
        result.rows = {};
        return result;
    }

    result.dpiX = (float) (double) result.properties.getWithDefault ("resX", 72.0);
    result.dpiY = (float) (double) result.properties.getWithDefault ("resY", 72.0);

    if (isJpeg)
    {
        const int orientation = ExifOrientation::readFromProperties (result.properties);

        // Orientation 1 is already upright, and values outside 1 to 8 are ignored, so only 2 to 8
        // cost a turn.
        if (orientation >= 2 && orientation <= 8)
        {
            picture = ExifOrientation::turnUpright (std::move (picture), orientation);

            if (picture == nullptr)
            {
                result.properties.clear();
                result.rows = {};
                return result;
            }

            // The pixels are now turned, so a leftover orientation would make a later reader of
            // these properties turn them again.
            ExifOrientation::resetInProperties (result.properties);
        }

        const auto exif = ExifResolution::readFromProperties (result.properties);

        // An Exif value of zero or less counts as absent: x = 300 with y = 0 gives 300 for both,
        // while two absent values keep the resX and resY figures.
        if (exif.x > 0.0 || exif.y > 0.0)
        {
            result.dpiX = (float) (exif.x > 0.0 ? exif.x : exif.y);
            result.dpiY = (float) (exif.y > 0.0 ? exif.y : exif.x);
        }
    }
    else
    {
        // Only a JPEG is turned by its Exif orientation: any other picture's pixels are shown as
        // they are stored, so its kept Exif block must say so.
        ExifOrientation::resetInProperties (result.properties);
    }

    result.fullSize = std::move (picture);
    return result;
}

// Orientations 5 to 8 include a quarter turn, so a JPEG stored as 4000 x 3000 with orientation 6
// is reported as 3000 x 4000. The width and height are meaningful only when this returns true.
bool readSize (const juce::File& file, int& width, int& height)
{
    RegularFile::Status status;
    const auto stream = RegularFile::open (file, maxPictureFileBytes, status);

    if (stream == nullptr)
        return false;

    const bool isTiff = TiffPictureFile::canUnderstand (*stream);
    stream->setPosition (0);

    if (isTiff)
        return TiffPictureFile::readPictureSize (*stream, width, height);

    juce::BufferedInputStream buffered (*stream, 65536);
    juce::NamedValueSet markers;

    if (! readPictureSizeFromStream (buffered, width, height, &markers))
        return false;

    // open() turns only a JPEG, and only a JPEG's header gives kept markers.
    if (const int orientation = ExifOrientation::readFromProperties (markers); orientation >= 5 && orientation <= 8)
        std::swap (width, height);

    return true;
}

juce::String whyNotOpened (RegularFile::Status fileStatus, bool tooLarge, const juce::File& file)
{
    if (tooLarge || fileStatus == RegularFile::Status::tooLarge)
        return ": the picture is too large";

    if (fileStatus == RegularFile::Status::permissionDenied)
        return ": permission denied";

    if (fileStatus == RegularFile::Status::missing)
        return ": it does not exist";

    // Only readError asks the system again, by a second open of the path. If that one succeeds the
    // reason is empty and the general wording is used.
    const auto reason = fileStatus == RegularFile::Status::readError ? whySystemRefuses (file.getFullPathName()) : juce::String();
    return reason.isNotEmpty() ? ": " + reason : juce::String (" as a picture");
}

juce::String whySystemRefuses (const juce::String& path)
{
    // Without O_NONBLOCK, opening a fifo for reading would wait until something opened it for
    // writing.
    const int fd = ::open (NativePath::toBytes (path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd >= 0)
    {
        ::close (fd);
        return {};
    }

    // EPERM is worded as EACCES, so both refusals read "permission denied".
    const juce::String reason (std::strerror (errno == EPERM ? EACCES : errno));
    return reason.substring (0, 1).toLowerCase() + reason.substring (1);
}

// With 300 of 400 rows read, the text is "ends early: 300 of 400 rows read, the rest is filled".
juce::String describeEarlyEnd (const TruncationRule::RowsRead& rows)
{
    if (! rows.endsEarly())
        return {};

    return "ends early: " + juce::String (rows.read) + " of " + juce::String (rows.height) + " rows read, the rest is filled";
}
}
