/*
 * Makes small pictures for the document tests, as pixels in memory, as files on disk and as
 * encoded bytes. The flat quadrants are the common source: the TIFF writer and the JPEG with a
 * claimed size both start from them, and quadrantColour with near checks a picture that may have
 * been through lossy coding. The functions returning Bytes build files whose headers claim a size
 * of their own, whatever the data holds, and writeBytes puts such bytes on disk.
 */
#include "DocumentFixtures.h"

#include "support/HostileFiles.h"

#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/JuceImageConversion.h"

#include <cstdio>
#include <jpeglib.h>
#include <tiffio.h>
#include <zlib.h>

namespace DocumentFixtures
{
KwRef<KwImageRgbaBytes> quadrants (int width, int height)
{
    auto picture = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (width, height));

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // With an odd side the middle column or row falls to the right or bottom: a width of 5
            // gives columns 0 and 1 to the left, 2 to 4 to the right.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            picture->setPixel (bottom ? (right ? white : blue) : (right ? green : red), x, y);
        }

    return picture;
}

std::uint32_t quadrantColour (const KwImageRgbaBytes& picture, int qx, int qy)
{
    // Sampling at the centre keeps away from the edges, where JPEG blends colours. In a 64 x 48
    // picture, quadrant (1, 1) is read at 16 + 32 = 48 and 12 + 24 = 36.
    return picture.getPixel (picture.getWidth() / 4 + qx * picture.getWidth() / 2,
                             picture.getHeight() / 4 + qy * picture.getHeight() / 2);
}

bool near (std::uint32_t a, std::uint32_t b, int tolerance)
{
    // Channels are compared as signed ints, since an unsigned difference would wrap when b is the
    // larger.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs ((int) ((a >> shift) & 0xff) - (int) ((b >> shift) & 0xff)) > tolerance)
            return false;

    return true;
}

bool writeJpeg (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties, const juce::File& file)
{
    juce::Image image;
    toImage (picture, image);

    for (const auto& p : properties)
        image.getProperties()->set (p.name, p.value);

    // A FileOutputStream on an existing file starts at its end, so an old file would stay in front
    // of the new picture.
    file.deleteFile();
    juce::FileOutputStream out (file);
    JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    return out.openedOk() && jpeg.writeImageToStream (image, out);
}

bool writeCmykJpeg (const juce::File& file, int width, int height)
{
    FILE* f = std::fopen (file.getFullPathName().toRawUTF8(), "wb");

    if (f == nullptr)
        return false;

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler must be in place before jpeg_create_compress, which already reports
    // through it.
    cinfo.err = jpeg_std_error (&jerr);
    jpeg_create_compress (&cinfo);
    jpeg_stdio_dest (&cinfo, f);
    cinfo.image_width = (JDIMENSION) width;
    cinfo.image_height = (JDIMENSION) height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on the input colour space, so that is set before; quality and the Adobe
    // marker come after, because this call overwrites them.
    jpeg_set_defaults (&cinfo);
    jpeg_set_quality (&cinfo, 95, TRUE);
    cinfo.write_Adobe_marker = TRUE;
    jpeg_start_compress (&cinfo, TRUE);

    // Adobe files store inverted inks: full cyan is 0, no ink is 255.
    std::vector<JSAMPLE> row ((std::size_t) width * 4);
    for (int x = 0; x < width; ++x)
    {
        row[(std::size_t) x * 4 + 0] = 0;
        row[(std::size_t) x * 4 + 1] = 255;
        row[(std::size_t) x * 4 + 2] = 255;
        row[(std::size_t) x * 4 + 3] = 255;
    }

    for (int y = 0; y < height; ++y)
    {
        JSAMPROW rows[] = { row.data() };
        jpeg_write_scanlines (&cinfo, rows, 1);
    }

    // Finishing writes the rest of the encoded data to f, so it must come before the file is
    // closed.
    jpeg_finish_compress (&cinfo);
    jpeg_destroy_compress (&cinfo);
    std::fclose (f);
    return true;
}

bool writeTiff (const juce::File& file, int width, int height, const TiffOptions& options)
{
    TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "w");

    if (tif == nullptr)
        return false;

    const int samples = options.alpha ? 4 : 3;
    TIFFSetField (tif, TIFFTAG_IMAGEWIDTH, (std::uint32_t) width);
    TIFFSetField (tif, TIFFTAG_IMAGELENGTH, (std::uint32_t) height);
    TIFFSetField (tif, TIFFTAG_BITSPERSAMPLE, (std::uint16_t) options.bitsPerSample);
    TIFFSetField (tif, TIFFTAG_SAMPLESPERPIXEL, (std::uint16_t) samples);
    TIFFSetField (tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField (tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField (tif, TIFFTAG_COMPRESSION, options.lzw ? COMPRESSION_LZW : COMPRESSION_NONE);

    // RGB accounts for three samples, so the fourth has to be declared. Unassociated means that
    // the colours are not multiplied by alpha.
    if (options.alpha)
    {
        const std::uint16_t extra[] = { EXTRASAMPLE_UNASSALPHA };
        TIFFSetField (tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }

    if (options.resolution > 0.0f)
    {
        TIFFSetField (tif, TIFFTAG_XRESOLUTION, options.resolution);
        TIFFSetField (tif, TIFFTAG_YRESOLUTION, options.resolution);
        TIFFSetField (tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }

    auto picture = quadrants (width, height);
    const int bytesPerSample = options.bitsPerSample / 8;
    std::vector<std::uint8_t> row ((std::size_t) (width * samples * bytesPerSample));
    bool ok = true;

    for (int y = 0; y < height && ok; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto c = picture->getPixel (x, y);
            // Packed colours hold blue in the top byte, then green, red and alpha. For red,
            // 0x0000ffff, the shifts by 8, 16 and 24 give 255, 0 and 0. The fourth value is used
            // only when samples is 4.
            const std::uint8_t values[] = { (std::uint8_t) (c >> 8), (std::uint8_t) (c >> 16), (std::uint8_t) (c >> 24),
                                            (std::uint8_t) (x >= width / 2 ? 128 : 255) };

            for (int s = 0; s < samples; ++s)
            {
                auto* p = row.data() + ((std::size_t) x * (std::size_t) samples + (std::size_t) s) * (std::size_t) bytesPerSample;

                if (bytesPerSample == 2)
                {
                    // Multiplying by 257 repeats the byte and so spans the full 16-bit range: 255
                    // becomes 65535 and 128 becomes 32896.
                    const std::uint16_t v = (std::uint16_t) (values[s] * 257);
                    std::memcpy (p, &v, 2);
                }
                else
                {
                    *p = values[s];
                }
            }
        }

        ok = TIFFWriteScanline (tif, row.data(), (std::uint32_t) y, 0) == 1;
    }

    // Reached after a failed row too, since ok only ends the loop.
    TIFFClose (tif);
    return ok;
}

namespace
{
    void appendPngChunk (Bytes& out, const char* type, const Bytes& data)
    {
        const auto length = (std::uint32_t) data.size();
        for (int s = 24; s >= 0; s -= 8)
            out.push_back ((std::uint8_t) (length >> s));

        // The checksum covers type and data but not the length, hence the joined copy. An empty
        // IEND chunk still takes 12 bytes: length, type and checksum.
        Bytes typed (type, type + 4);
        typed.insert (typed.end(), data.begin(), data.end());
        out.insert (out.end(), typed.begin(), typed.end());

        const auto crc = (std::uint32_t) crc32 (0, typed.data(), (uInt) typed.size());
        for (int s = 24; s >= 0; s -= 8)
            out.push_back ((std::uint8_t) (crc >> s));
    }
}

Bytes pngClaiming (std::uint32_t width, std::uint32_t height)
{
    Bytes out = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    Bytes header;
    for (const auto side : { width, height })
        for (int s = 24; s >= 0; s -= 8)
            header.push_back ((std::uint8_t) (side >> s));
    header.insert (header.end(), { 8, 2, 0, 0, 0 });
    appendPngChunk (out, "IHDR", header);

    // A few kilobytes of zeros compressed: the start of a picture that would inflate to far more.
    Bytes zeros (65536, 0);
    Bytes compressed (compressBound ((uLong) zeros.size()));
    // Passed in as the room available and returned as the length used, to which the buffer is then
    // cut.
    uLongf compressedSize = (uLongf) compressed.size();
    compress (compressed.data(), &compressedSize, zeros.data(), (uLong) zeros.size());
    compressed.resize (compressedSize);
    appendPngChunk (out, "IDAT", compressed);
    appendPngChunk (out, "IEND", {});
    return out;
}

Bytes pngBomb()
{
    // One row of this claim needs 300,001 bytes, more than the 65,536 the data inflates to.
    return pngClaiming (100000, 100000);
}

Bytes jpegClaiming (std::uint16_t width, std::uint16_t height, std::size_t metadataBytes)
{
    // Comments of 'x' (no marker byte among them) up to the metadata asked for.
    juce::NamedValueSet properties;
    // A segment's two-byte length counts itself, which leaves at most 65,533 bytes of payload.
    const std::string comment (60000, 'x');
    int count = 0;

    // Rounds up to whole comments: 100,000 bytes asked for give two, holding 120,000.
    for (std::size_t held = 0; held < metadataBytes; held += comment.size())
    {
        ++count;
        properties.set (JpegMarkers::codeKey (count), 0xfe);
        properties.set (JpegMarkers::dataKey (count), JpegMarkers::payloadToText (comment.data(), comment.size()));
    }

    if (count > 0)
        properties.set ("markerCount", count);

    juce::MemoryOutputStream stream;
    JPEGImageFormat().writePicture (*quadrants (16, 16), properties, stream);
    Bytes bytes ((const std::uint8_t*) stream.getData(), (const std::uint8_t*) stream.getData() + stream.getDataSize());

    // The segments up to the frame header, whose size is then replaced.
    for (std::size_t at = 2; at + 9 < bytes.size() && bytes[at] == 0xff;)
    {
        // These markers open a baseline or a progressive frame. Length and precision come first,
        // then height before width, high byte first; the loop condition keeps all four bytes in
        // range.
        if (bytes[at + 1] == 0xc0 || bytes[at + 1] == 0xc2)
        {
            bytes[at + 5] = (std::uint8_t) (height >> 8); bytes[at + 6] = (std::uint8_t) height;
            bytes[at + 7] = (std::uint8_t) (width >> 8);  bytes[at + 8] = (std::uint8_t) width;
            break;
        }

        // The stored length leaves out the two marker bytes: a 60,000 byte comment stores 60,002
        // and the step is 60,004.
        at += 2 + (std::size_t) ((bytes[at + 2] << 8) | bytes[at + 3]);
    }

    return bytes;
}

Bytes jpegBomb()
{
    return jpegClaiming (60000, 60000);
}

Bytes tiffBomb (std::uint32_t side)
{
    return HostileFiles::tiffClaimingRawRows (side, 16);
}

bool writeBytes (const juce::File& file, const Bytes& bytes)
{
    // (File::replaceWithData deletes the file for zero bytes.)
    juce::FileOutputStream out (file);
    // An existing file is opened at its end, so rewinding and truncating remove the old content;
    // with no bytes the file stays, empty.
    return out.openedOk() && out.setPosition (0) && out.truncate().wasOk()
        && (bytes.empty() || out.write (bytes.data(), bytes.size()));
}
}
