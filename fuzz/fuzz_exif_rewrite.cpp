#include "FuzzTarget.h"

#include "imaging/formats/ExifRewrite.h"
#include "imaging/formats/ExtendedXmp.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/PngFormat.h"
#include "imaging/formats/TiffPictureFile.h"
#include "imaging/formats/XmpOrientation.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

// The input is the TIFF structure of an Exif block (and, the same bytes, a block of image
// resources). It is rewritten for a saved picture (with and without a new thumbnail), then
// carried into a PNG, a TIFF (its directories laid out beside libtiff's) and a JPEG, as a save
// does. The same bytes are also an XMP packet that loses its pointer to an extension, and one
// whose orientation, and its extension's, a save says is upright.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > ExifRewrite::maxPayloadBytes - 6)
        return 0;

    juce::MemoryBlock payload ("Exif\0\0", 6);
    payload.append (data, size);

    const std::uint8_t thumbnailBytes[] = { 0xff, 0xd8, 0xff, 0xd9 };
    const juce::MemoryBlock thumbnail (thumbnailBytes, sizeof (thumbnailBytes));

    ExifRewrite::hasThumbnail (payload.getData(), payload.getSize());
    const auto dropped = ExifRewrite::forSavedPicture (payload.getData(), payload.getSize(), 3, 2, {});
    const auto replaced = ExifRewrite::forSavedPicture (payload.getData(), payload.getSize(), 70000, 2, thumbnail);

    // A rewrite never grows a block by more than the new thumbnail and its alignment byte.
    if (dropped.getSize() > payload.getSize() || replaced.getSize() > payload.getSize() + 1 + thumbnail.getSize())
        std::abort();

    // Nor does it touch the TIFF header of a block it keeps, whatever the thumbnail's entries
    // claim (a region over the whole block once zeroed it).
    for (const auto* rewritten : { &dropped, &replaced })
        if (rewritten->getSize() > 0
             && (rewritten->getSize() < 14 || std::memcmp (rewritten->getData(), payload.getData(), 14) != 0))
            std::abort();

    // An XMP packet without its pointer is never longer, keeps its name and names no extension.
    juce::MemoryBlock xmp ("http://ns.adobe.com/xap/1.0/", 29);
    xmp.append (data, size);
    ExtendedXmp::Guid guid;
    ExtendedXmp::pointerGuid (xmp.getData(), xmp.getSize(), guid);
    const auto withoutPointer = ExtendedXmp::withoutPointer (xmp.getData(), xmp.getSize());

    if (withoutPointer.getSize() > xmp.getSize()
         || (withoutPointer.getSize() > 0
              && (std::memcmp (withoutPointer.getData(), xmp.getData(), 29) != 0
                   || ExtendedXmp::pointerGuid (withoutPointer.getData(), withoutPointer.getSize(), guid))))
        std::abort();

    // Saying the XMP orientation is upright changes digits only, never the length.
    {
        std::vector<char> text (data, data + size);
        XmpOrientation::makeUpright (text.data(), text.size());

        for (std::size_t i = 0; i < size; ++i)
            if (text[i] != (char) data[i] && (text[i] != '1' || data[i] < '2' || data[i] > '8'))
                std::abort();
    }

    // The same bytes as a block of image resources (APP13), whose thumbnails a save drops, and
    // as an XMP packet naming an extension made of the same bytes in two segments.
    juce::NamedValueSet properties;
    PictureMetadata::addExifTiff (properties, data, size);

    {
        const int m = JpegMarkers::getCount (properties) + 1;
        properties.set (JpegMarkers::codeKey (m), 0xe1);
        JpegMarkers::setPayload (properties, m, xmp.getData(), xmp.getSize());
        properties.set ("markerCount", m);

        static constexpr char extensionName[] = "http://ns.adobe.com/xmp/extension/";
        const auto half = size / 2;

        for (const auto& [from, to] : { std::pair { half, size }, { (std::size_t) 0, half } })
        {
            juce::MemoryBlock segment (extensionName, sizeof (extensionName));
            segment.append (size >= 32 ? data : (const std::uint8_t*) "0123456789ABCDEF0123456789ABCDEF", 32);
            const std::uint8_t numbers[] = { (std::uint8_t) (size >> 24), (std::uint8_t) (size >> 16), (std::uint8_t) (size >> 8),
                                             (std::uint8_t) size, (std::uint8_t) (from >> 24), (std::uint8_t) (from >> 16),
                                             (std::uint8_t) (from >> 8), (std::uint8_t) from };
            segment.append (numbers, sizeof (numbers));
            segment.append (data + from, to - from);
            const int n = JpegMarkers::getCount (properties) + 1;
            properties.set (JpegMarkers::codeKey (n), 0xe1);
            JpegMarkers::setPayload (properties, n, segment.getData(), segment.getSize());
            properties.set ("markerCount", n);
        }
    }

    juce::MemoryBlock resources ("Photoshop 3.0", 14);
    resources.append (data, size);
    const int k = JpegMarkers::getCount (properties) + 1;
    properties.set (JpegMarkers::codeKey (k), 0xed);
    JpegMarkers::setPayload (properties, k, resources.getData(), resources.getSize());
    properties.set ("markerCount", k);
    properties = PictureMetadata::forSavedPicture (properties, 3, 2, [&] { return thumbnail; });

    auto picture = KwImageRgbaBytes::create (3, 2);
    if (picture == nullptr)
        return 0;

    juce::MemoryOutputStream png, jpeg;
    PNGImageFormat::writePicture (*picture, properties, png);
    JPEGImageFormat().writePicture (*picture, properties, jpeg);

    juce::MemoryBlock tiff;
    TiffPictureFile::write (*picture, 72.0f, 72.0f, properties, tiff);
    return 0;
}
