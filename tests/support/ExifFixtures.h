#pragma once

#include "imaging/formats/JpegMarkers.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

/** Exif blocks and JPEG markers made on the spot (header only: the document and the workspace
    tests share it).
*/
namespace ExifFixtures
{
    using Bytes = std::vector<std::uint8_t>;

    /** An APP1 Exif payload ("Exif\0\0" + TIFF) whose first IFD holds the orientation (omitted when
        0), XResolution / YResolution (each omitted when 0, a whole number over 1) and the
        ResolutionUnit (omitted when 0).
    */
    inline Bytes exifPayload (int orientation, std::uint32_t xResolution, std::uint32_t yResolution,
                              bool bigEndian = false, int resolutionUnit = 0)
    {
        struct Entry { std::uint16_t tag, type; std::uint32_t value; };
        std::vector<Entry> entries;

        if (orientation != 0)      entries.push_back ({ 0x0112, 3, (std::uint32_t) orientation });
        if (xResolution != 0)      entries.push_back ({ 0x011a, 5, xResolution });
        if (yResolution != 0)      entries.push_back ({ 0x011b, 5, yResolution });
        if (resolutionUnit != 0)   entries.push_back ({ 0x0128, 3, (std::uint32_t) resolutionUnit });

        Bytes tiff;
        const auto put16 = [&] (std::uint32_t v)
        {
            if (bigEndian) { tiff.push_back ((std::uint8_t) (v >> 8)); tiff.push_back ((std::uint8_t) v); }
            else           { tiff.push_back ((std::uint8_t) v); tiff.push_back ((std::uint8_t) (v >> 8)); }
        };
        const auto put32 = [&] (std::uint32_t v)
        {
            if (bigEndian) { put16 (v >> 16); put16 (v & 0xffff); }
            else           { put16 (v & 0xffff); put16 (v >> 16); }
        };

        tiff.push_back (bigEndian ? 'M' : 'I');
        tiff.push_back (bigEndian ? 'M' : 'I');
        put16 (42);
        put32 (8);
        put16 ((std::uint32_t) entries.size());

        const std::uint32_t valueArea = 8 + 2 + (std::uint32_t) entries.size() * 12 + 4;
        std::vector<std::uint32_t> rationals;

        for (const auto& e : entries)
        {
            put16 (e.tag);
            put16 (e.type);
            put32 (1);

            if (e.type == 3)
            {
                put16 (e.value);
                put16 (0);
            }
            else
            {
                put32 (valueArea + (std::uint32_t) rationals.size() * 4);
                rationals.push_back (e.value);
                rationals.push_back (1);
            }
        }

        put32 (0);

        for (auto v : rationals)
            put32 (v);

        Bytes payload (6 + tiff.size(), 0);
        std::copy_n ("Exif", 4, payload.begin());
        std::copy (tiff.begin(), tiff.end(), payload.begin() + 6);
        return payload;
    }

    /** Properties that make the JPEG writer keep markers: APP1 with exif, APP2 "ICC_PROFILE",
        APP1 XMP and a COM marker, in that order.
    */
    inline juce::NamedValueSet jpegMarkers (const Bytes& exif)
    {
        juce::NamedValueSet properties;
        const std::string icc = std::string ("ICC_PROFILE\0", 12) + "\x01\x01" + "not a real profile";
        const std::string xmp = std::string ("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";
        const std::string comment = "painted test picture";

        int k = 0;
        const auto add = [&] (int marker, const void* data, std::size_t size)
        {
            ++k;
            properties.set (JpegMarkers::codeKey (k), marker);
            properties.set (JpegMarkers::dataKey (k), JpegMarkers::payloadToText (data, size));
        };

        if (! exif.empty())
            add (0xe1, exif.data(), exif.size());

        add (0xe2, icc.data(), icc.size());
        add (0xe1, xmp.data(), xmp.size());
        add (0xfe, comment.data(), comment.size());
        properties.set ("markerCount", k);
        return properties;
    }
}
