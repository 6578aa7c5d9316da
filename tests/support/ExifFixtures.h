#pragma once

#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/TiffStructure.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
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
        0; a SHORT as the standard has it, or the type orientationType gives: a LONG (4), SSHORT (8)
        or SLONG (9) as some writers store it), XResolution / YResolution (each omitted when 0, a whole number over 1) and the
        ResolutionUnit (omitted when 0).
    */
    inline Bytes exifPayload (int orientation, std::uint32_t xResolution, std::uint32_t yResolution,
                              bool bigEndian = false, int resolutionUnit = 0, std::uint16_t orientationType = 3)
    {
        struct Entry { std::uint16_t tag, type; std::uint32_t value; };
        std::vector<Entry> entries;

        if (orientation != 0)      entries.push_back ({ 0x0112, orientationType, (std::uint32_t) orientation });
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

            if (e.type == 3 || e.type == 8)
            {
                put16 (e.value);
                put16 (0);
            }
            else if (e.type == 4 || e.type == 9)
            {
                put32 (e.value);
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

    /** True when two pictures' properties hold the same names and values, kept-marker payloads
        compared by their bytes (each decode holds payloads of its own, which compare unequal as
        values).
    */
    inline bool sameProperties (const juce::NamedValueSet& a, const juce::NamedValueSet& b)
    {
        if (a.size() != b.size())
            return false;

        for (const auto& entry : a)
        {
            const auto* other = b.getVarPointer (entry.name);

            if (other == nullptr)
                return false;

            const auto name = entry.name.toString();

            if (name.startsWith ("MarkerData"))
            {
                const int k = name.substring (10).getIntValue();

                if (JpegMarkers::getPayload (a, k) != JpegMarkers::getPayload (b, k))
                    return false;
            }
            else if (entry.value != *other)
            {
                return false;
            }
        }

        return true;
    }

    /** Properties that make the JPEG writer keep markers: APP1 with exif, APP2 "ICC_PROFILE",
        APP1 XMP (the packet given) and a COM marker, in that order.
    */
    inline juce::NamedValueSet jpegMarkers (const Bytes& exif, const std::string& xmpPacket = "<x:xmpmeta/>")
    {
        juce::NamedValueSet properties;
        const std::string icc = std::string ("ICC_PROFILE\0", 12) + "\x01\x01" + "not a real profile";
        const std::string xmp = std::string ("http://ns.adobe.com/xap/1.0/\0", 29) + xmpPacket;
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

namespace ExifFixtures
{
    /** One entry of a made-up IFD: its value bytes are given in the block's byte order. */
    struct IfdEntry
    {
        std::uint16_t tag, type;
        std::uint32_t count;
        Bytes value;
    };

    /** Lays out a TIFF structure: header, then each IFD (its entries, a link to the next one of
        the list or 0, then the values that do not fit in an entry), then trailing bytes. An IFD
        entry whose tag is 0x8769 (Exif IFD) gets the offset of the IFD at index exifIfdIndex,
        one of 0xA005 (interoperability IFD) or 0x8825 (GPS IFD) that of interopIfdIndex or
        gpsIfdIndex.
        The first IFD links to the one at index linkedIfd (0: no link). The offsets of the JPEG
        thumbnail entries (0x0201) of any IFD point at the trailing bytes.
    */
    struct TiffLayout
    {
        bool bigEndian = false;
        std::vector<std::vector<IfdEntry>> ifds;
        std::size_t exifIfdIndex = 0, linkedIfd = 0;
        std::size_t interopIfdIndex = 0, gpsIfdIndex = 0;   ///< for entries 0xA005 and 0x8825
        Bytes trailing;

        void put (Bytes& b, std::uint32_t v, int bytes) const
        {
            for (int i = 0; i < bytes; ++i)
                b.push_back ((std::uint8_t) (v >> (8 * (bigEndian ? bytes - 1 - i : i))));
        }

        Bytes number (std::uint32_t v, int bytes) const { Bytes b; put (b, v, bytes); return b; }

        Bytes build() const
        {
            // Where each IFD starts: after the header and the IFDs (with their values) before it.
            std::vector<std::uint32_t> starts;
            std::uint32_t at = 8;
            for (const auto& ifd : ifds)
            {
                starts.push_back (at);
                at += 2 + (std::uint32_t) ifd.size() * 12 + 4;
                for (const auto& e : ifd)
                    if (e.value.size() > 4)
                        at += (std::uint32_t) ((e.value.size() + 1) & ~std::size_t (1));
            }
            const std::uint32_t trailingStart = at;

            Bytes b;
            b.push_back (bigEndian ? 'M' : 'I');
            b.push_back (bigEndian ? 'M' : 'I');
            put (b, 42, 2);
            put (b, 8, 4);

            for (std::size_t i = 0; i < ifds.size(); ++i)
            {
                const auto& ifd = ifds[i];
                std::uint32_t valueAt = starts[i] + 2 + (std::uint32_t) ifd.size() * 12 + 4;
                Bytes values;
                put (b, (std::uint32_t) ifd.size(), 2);

                for (const auto& e : ifd)
                {
                    put (b, e.tag, 2);
                    put (b, e.type, 2);
                    put (b, e.count, 4);

                    Bytes value = e.value;
                    if (e.tag == 0x8769)
                        value = number (starts[exifIfdIndex], 4);
                    if (e.tag == 0xa005)
                        value = number (starts[interopIfdIndex], 4);
                    if (e.tag == 0x8825)
                        value = number (starts[gpsIfdIndex], 4);
                    if (e.tag == 0x0201)
                        value = number (trailingStart, 4);

                    if (value.size() <= 4)
                    {
                        value.resize (4, 0);
                        b.insert (b.end(), value.begin(), value.end());
                    }
                    else
                    {
                        put (b, valueAt, 4);
                        values.insert (values.end(), value.begin(), value.end());
                        if (value.size() % 2 != 0)
                            values.push_back (0);
                        valueAt += (std::uint32_t) ((value.size() + 1) & ~std::size_t (1));
                    }
                }

                put (b, i == 0 && linkedIfd != 0 ? starts[linkedIfd] : 0, 4);
                b.insert (b.end(), values.begin(), values.end());
            }

            b.insert (b.end(), trailing.begin(), trailing.end());
            return b;
        }
    };

    /** A camera's Exif block (APP1 payload) for a width x height photo: Make, ImageWidth /
        ImageLength (SHORT), orientation 1 and the Exif IFD in the first IFD; exposure time
        (1/250), ISO speed (200), the date taken, PixelXDimension (SHORT) and PixelYDimension
        (LONG) in the Exif IFD; a second IFD holding the JPEG thumbnail given, stored last.
    */
    inline Bytes cameraExif (int width, int height, const Bytes& thumbnail, bool bigEndian = false)
    {
        TiffLayout layout;
        layout.bigEndian = bigEndian;
        const auto text = [] (const char* s) { return Bytes (s, s + std::char_traits<char>::length (s) + 1); };
        const auto n = [&layout] (std::uint32_t v, int bytes) { return layout.number (v, bytes); };
        const auto rational = [&layout] (std::uint32_t a, std::uint32_t b)
        {
            auto r = layout.number (a, 4);
            const auto d = layout.number (b, 4);
            r.insert (r.end(), d.begin(), d.end());
            return r;
        };

        layout.ifds.push_back ({ { 0x0100, 3, 1, n ((std::uint32_t) width, 2) },
                                 { 0x0101, 3, 1, n ((std::uint32_t) height, 2) },
                                 { 0x010f, 2, 7, text ("Camera") },
                                 { 0x0112, 3, 1, n (1, 2) },
                                 { 0x8769, 4, 1, {} } });
        layout.ifds.push_back ({ { 0x829a, 5, 1, rational (1, 250) },
                                 { 0x8827, 3, 1, n (200, 2) },
                                 { 0x9003, 2, 20, text ("2024:05:06 07:08:09") },
                                 { 0xa002, 3, 1, n ((std::uint32_t) width, 2) },
                                 { 0xa003, 4, 1, n ((std::uint32_t) height, 4) } });
        layout.ifds.push_back ({ { 0x0103, 3, 1, n (6, 2) },
                                 { 0x0201, 4, 1, {} },
                                 { 0x0202, 4, 1, n ((std::uint32_t) thumbnail.size(), 4) } });
        layout.exifIfdIndex = 1;
        layout.linkedIfd = 2;
        layout.trailing = thumbnail;

        const auto tiff = layout.build();
        Bytes payload (6, 0);
        std::copy_n ("Exif", 4, payload.begin());
        payload.insert (payload.end(), tiff.begin(), tiff.end());
        return payload;
    }

    /** An Exif block (APP1 payload) of cameraExif's layout whose thumbnail entries (or, with
        asStrip, a strip's entries in their place) claim offset and length of its TIFF bytes.
    */
    inline Bytes withThumbnailRegion (Bytes payload, std::uint32_t offset, std::uint32_t length, bool asStrip = false)
    {
        TiffStructure tiff (payload.data() + 6, payload.size() - 6);
        TiffStructure::Directory first, second;

        if (! tiff.readDirectory (tiff.firstDirectoryOffset(), first) || first.nextLinkOffset == 0
             || ! tiff.readDirectory (tiff.read32 (first.nextLinkOffset), second)
             || second.find (0x0201) == nullptr || second.find (0x0202) == nullptr)
            return {};

        tiff.writeSingleInteger (*second.find (0x0201), offset);
        tiff.writeSingleInteger (*second.find (0x0202), length);

        if (asStrip)
        {
            tiff.write16 (second.find (0x0201)->entryOffset, 0x0111);
            tiff.write16 (second.find (0x0202)->entryOffset, 0x0117);
        }

        return payload;
    }

    /** A sound RGB display profile (version 2.1) with the primaries and white of a wide-gamut
        space, a gamma of 563/256 and the description given. */
    inline Bytes rgbProfile (const char* description = "Wide RGB (test)")
    {
        Bytes tags;
        struct Tag { const char* sig; Bytes data; };
        std::vector<Tag> list;

        const auto be32 = [] (Bytes& b, std::uint32_t v) { for (int i = 3; i >= 0; --i) b.push_back ((std::uint8_t) (v >> (8 * i))); };
        const auto xyz = [&] (double x, double y, double z)
        {
            Bytes b { 'X', 'Y', 'Z', ' ', 0, 0, 0, 0 };
            for (double v : { x, y, z })
                be32 (b, (std::uint32_t) (std::int32_t) std::lround (v * 65536.0));
            return b;
        };
        const auto curve = [&]
        {
            Bytes b { 'c', 'u', 'r', 'v', 0, 0, 0, 0 };
            be32 (b, 1);
            b.push_back (2); b.push_back (51);   // 563 / 256
            b.push_back (0); b.push_back (0);
            return b;
        };
        const auto desc = [&]
        {
            Bytes b { 'd', 'e', 's', 'c', 0, 0, 0, 0 };
            const auto length = (std::uint32_t) std::char_traits<char>::length (description) + 1;
            be32 (b, length);
            b.insert (b.end(), description, description + length);
            b.resize (b.size() + 4 + 4 + 2 + 1 + 67, 0);   // no Unicode or ScriptCode text
            return b;
        };
        const auto textTag = [&] (const char* s)
        {
            Bytes b { 't', 'e', 'x', 't', 0, 0, 0, 0 };
            b.insert (b.end(), s, s + std::char_traits<char>::length (s) + 1);
            return b;
        };

        list.push_back ({ "desc", desc() });
        list.push_back ({ "cprt", textTag ("No copyright, test data") });
        list.push_back ({ "wtpt", xyz (0.9642, 1.0, 0.8249) });
        list.push_back ({ "rXYZ", xyz (0.6097, 0.3111, 0.0195) });
        list.push_back ({ "gXYZ", xyz (0.2053, 0.6257, 0.0609) });
        list.push_back ({ "bXYZ", xyz (0.1492, 0.0632, 0.7446) });
        list.push_back ({ "rTRC", curve() });
        list.push_back ({ "gTRC", curve() });
        list.push_back ({ "bTRC", curve() });

        const std::uint32_t tableBytes = 4 + (std::uint32_t) list.size() * 12;
        std::uint32_t at = 128 + tableBytes;
        Bytes table;
        be32 (table, (std::uint32_t) list.size());

        for (auto& t : list)
        {
            while (t.data.size() % 4 != 0)
                t.data.push_back (0);
            table.insert (table.end(), t.sig, t.sig + 4);
            be32 (table, at);
            be32 (table, (std::uint32_t) t.data.size());
            at += (std::uint32_t) t.data.size();
            tags.insert (tags.end(), t.data.begin(), t.data.end());
        }

        Bytes header;
        be32 (header, at);                                          // size
        header.insert (header.end(), { 'n', 'o', 'n', 'e' });       // preferred CMM
        be32 (header, 0x02100000);                                  // version 2.1
        header.insert (header.end(), { 'm', 'n', 't', 'r', 'R', 'G', 'B', ' ', 'X', 'Y', 'Z', ' ' });
        header.resize (36, 0);                                      // date
        header.insert (header.end(), { 'a', 'c', 's', 'p' });
        header.resize (64, 0);                                      // platform, flags, device, attributes
        be32 (header, 0);                                           // perceptual intent
        be32 (header, 63190);                                       // D50 X
        be32 (header, 65536);                                       // D50 Y
        be32 (header, 54061);                                       // D50 Z
        header.resize (128, 0);

        header.insert (header.end(), table.begin(), table.end());
        header.insert (header.end(), tags.begin(), tags.end());
        return header;
    }

    /** Properties as a JPEG photo's reader leaves them: the Exif block, the profile in two APP2
        chunks (the second first, as the file may hold them), an XMP packet and a comment. */
    inline juce::NamedValueSet photoMarkers (const Bytes& exif, const Bytes& profile, const std::string& xmpPacket)
    {
        juce::NamedValueSet properties;
        int k = 0;
        const auto add = [&] (int marker, const Bytes& data)
        {
            ++k;
            properties.set (JpegMarkers::codeKey (k), marker);
            properties.set (JpegMarkers::dataKey (k), JpegMarkers::payloadToText (data.data(), data.size()));
        };
        const auto chunk = [&] (int sequence, std::size_t from, std::size_t to)
        {
            Bytes b { 'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0, (std::uint8_t) sequence, 2 };
            b.insert (b.end(), profile.begin() + (std::ptrdiff_t) from, profile.begin() + (std::ptrdiff_t) to);
            return b;
        };

        if (! exif.empty())
            add (0xe1, exif);

        const auto half = profile.size() / 2;
        add (0xe2, chunk (2, half, profile.size()));
        add (0xe2, chunk (1, 0, half));

        Bytes xmp (std::begin ("http://ns.adobe.com/xap/1.0/"), std::end ("http://ns.adobe.com/xap/1.0/"));
        xmp.insert (xmp.end(), xmpPacket.begin(), xmpPacket.end());
        add (0xe1, xmp);
        add (0xfe, Bytes { 'h', 'i' });
        properties.set ("markerCount", k);
        return properties;
    }
}

namespace ExifFixtures
{
    /** What an Exif block (APP1 payload) says of the picture: its size tags and thumbnail. */
    struct ExifSummary
    {
        bool read = false;
        std::uint32_t imageWidth = 0, imageLength = 0, pixelX = 0, pixelY = 0;
        std::uint16_t pixelXType = 0;
        bool hasSecondIfd = false;
        Bytes thumbnail;
        std::string make;               ///< the first directory's Make text, without its zero
    };

    /** Reads an APP1 Exif payload ("Exif\0\0" + TIFF), or a bare TIFF structure when
        withHeader is false. */
    inline ExifSummary readExif (const juce::MemoryBlock& payload, bool withHeader = true)
    {
        ExifSummary r;
        const std::size_t skip = withHeader ? 6 : 0;
        if (payload.getSize() < skip)
            return r;

        Bytes bytes (static_cast<const std::uint8_t*> (payload.getData()) + skip,
                     static_cast<const std::uint8_t*> (payload.getData()) + payload.getSize());
        TiffStructure tiff (bytes.data(), bytes.size());
        TiffStructure::Directory first, exif, second;
        if (! tiff.readDirectory (tiff.firstDirectoryOffset(), first))
            return r;

        const auto integer = [&] (const TiffStructure::Directory& d, std::uint16_t tag)
        {
            std::uint32_t v = 0;
            if (const auto* e = d.find (tag))
                tiff.readInteger (*e, 0, v);
            return v;
        };

        r.read = true;
        r.imageWidth = integer (first, 0x0100);
        r.imageLength = integer (first, 0x0101);

        if (const auto* make = first.find (0x010f); make != nullptr && make->valueInside && make->type == TiffStructure::asciiType)
            r.make.assign (bytes.begin() + (std::ptrdiff_t) make->valueOffset,
                           std::find (bytes.begin() + (std::ptrdiff_t) make->valueOffset,
                                      bytes.begin() + (std::ptrdiff_t) (make->valueOffset + make->valueBytes), 0));

        if (tiff.readDirectory (integer (first, 0x8769), exif))
        {
            r.pixelX = integer (exif, 0xa002);
            r.pixelY = integer (exif, 0xa003);
            r.pixelXType = exif.find (0xa002) != nullptr ? exif.find (0xa002)->type : 0;
        }

        const auto link = first.nextLinkOffset != 0 ? tiff.read32 (first.nextLinkOffset) : 0;
        r.hasSecondIfd = link != 0 && tiff.readDirectory (link, second);

        if (r.hasSecondIfd)
        {
            const auto offset = integer (second, 0x0201), length = integer (second, 0x0202);
            if (tiff.has (offset, length))
                r.thumbnail.assign (bytes.begin() + offset, bytes.begin() + offset + length);
        }

        return r;
    }
}
