/*
 * Reads a saved picture back by three separate routes, libpng, libtiff and a Python child running
 * PIL, and copies what each finds into a plain result struct. The readers share no state and can
 * run in any order. Each result starts with read false and keeps it when the file cannot be opened
 * or the route fails, so check read before the other fields.
 */
#include "support/SavedMetadata.h"

#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdio>

namespace SavedMetadata
{
namespace
{
    // libpng does not allow its error handler to return, so this jumps back to the setjmp in
    // readPngInto, which frees the structs and reports failure.
    void onError (png_structp png, png_const_charp) { png_longjmp (png, 1); }
    void onWarning (png_structp, png_const_charp) {}

    bool readPngInto (std::FILE* f, Png& out)
    {
        png_structp png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
        png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;

        // A null info also covers a null png, since info is only created from a valid png; the
        // destroy call accepts both cases.
        if (info == nullptr)
        {
            png_destroy_read_struct (&png, nullptr, nullptr);
            return false;
        }

        // A libpng error after this point lands here. Fields of out filled before the error keep
        // their contents; only the false result marks them as incomplete.
        if (setjmp (png_jmpbuf (png)) != 0)
        {
            png_destroy_read_struct (&png, &info, nullptr);
            return false;
        }

        png_init_io (png, f);
        png_read_info (png, info);

        // png_read_info stops at the image data, so the metadata queried below is what stands
        // before the pixels. The pointers handed back belong to libpng and die with its structs,
        // hence the copies into out.
        png_charp name = nullptr;
        int compression = 0;
        png_bytep profile = nullptr;
        png_uint_32 profileBytes = 0;
        if (png_get_iCCP (png, info, &name, &compression, &profile, &profileBytes) != 0)
            out.icc.replaceAll (profile, profileBytes);

        png_bytep exif = nullptr;
        png_uint_32 exifBytes = 0;
        if (png_get_eXIf_1 (png, info, &exifBytes, &exif) != 0)
            out.exif.replaceAll (exif, exifBytes);

        png_textp texts = nullptr;
        int numTexts = 0;
        png_get_text (png, info, &texts, &numTexts);
        for (int i = 0; i < numTexts; ++i)
            if (juce::String (texts[i].key) == "XML:com.adobe.xmp")
                out.xmp = juce::String::fromUTF8 (texts[i].text, (int) texts[i].itxt_length);

        out.width = png_get_image_width (png, info);
        out.height = png_get_image_height (png, info);
        // These transforms bring every colour type to four 8-bit channels, adding opaque alpha
        // only where the picture has none. They must be set before png_read_update_info, or the
        // rows would not match the width * 4 bytes laid out below.
        png_set_expand (png);
        png_set_strip_16 (png);
        png_set_gray_to_rgb (png);
        png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);
        png_read_update_info (png, info);

        out.rgba.assign ((std::size_t) out.width * out.height * 4, 0);
        std::vector<png_bytep> rows (out.height);
        // The row pointers aim into the one rgba buffer: with a width of 10, row 3 starts at byte
        // 120.
        for (png_uint_32 y = 0; y < out.height; ++y)
            rows[y] = out.rgba.data() + (std::size_t) y * out.width * 4;
        png_read_image (png, rows.data());
        png_read_end (png, nullptr);
        png_destroy_read_struct (&png, &info, nullptr);
        return true;
    }
}

Png readPng (const juce::File& file)
{
    Png result;
    std::FILE* f = std::fopen (file.getFullPathName().toRawUTF8(), "rb");

    if (f == nullptr)
        return result;

    result.read = readPngInto (f, result);
    std::fclose (f);
    return result;
}

Tiff readTiff (const juce::File& file)
{
    Tiff result;
    TIFF* tif = TIFFOpen (file.getFullPathName().toRawUTF8(), "r");

    if (tif == nullptr)
        return result;

    result.read = true;
    std::uint32_t count = 0;
    void* data = nullptr;

    if (TIFFGetField (tif, TIFFTAG_ICCPROFILE, &count, &data) == 1)
        result.icc.replaceAll (data, count);

    if (TIFFGetField (tif, TIFFTAG_XMLPACKET, &count, &data) == 1)
        result.xmp = juce::String::fromUTF8 (static_cast<const char*> (data), (int) count);

    char* text = nullptr;
    if (TIFFGetField (tif, TIFFTAG_MAKE, &text) == 1)
        result.make = text;

    toff_t exifOffset = 0;
    // Reading the Exif directory makes it libtiff's current one, so the tags of the main directory
    // have to be fetched before this step.
    if (TIFFGetField (tif, TIFFTAG_EXIFIFD, &exifOffset) == 1 && TIFFReadEXIFDirectory (tif, exifOffset) == 1)
    {
        result.hasExifDirectory = true;
        TIFFGetField (tif, EXIFTAG_PIXELXDIMENSION, &result.pixelX);
        TIFFGetField (tif, EXIFTAG_PIXELYDIMENSION, &result.pixelY);

        std::uint16_t numIso = 0;
        std::uint16_t* iso = nullptr;
        // The ISO field comes as a count and an array owned by libtiff; the first value is taken,
        // and an empty array leaves isoSpeed at 0.
        if (TIFFGetField (tif, EXIFTAG_ISOSPEEDRATINGS, &numIso, &iso) == 1 && numIso > 0)
            result.isoSpeed = iso[0];

        // The field's storage decides float or double; exposure times are stored as floats.
        float exposure = 0.0f;
        if (TIFFGetField (tif, EXIFTAG_EXPOSURETIME, &exposure) == 1)
            result.exposureTime = exposure;

        if (TIFFGetField (tif, EXIFTAG_DATETIMEORIGINAL, &text) == 1)
            result.dateTaken = text;
    }

    TIFFClose (tif);
    return result;
}

Pillow readWithPillow (const juce::File& file)
{
    Pillow result;
    const auto pixels = file.getSiblingFile (file.getFileName() + ".pillow-rgba");
    const auto icc = file.getSiblingFile (file.getFileName() + ".pillow-icc");

    // Pixels and profile go through side files (argv[2] and argv[3]) because they are binary; the
    // rest is printed as one line. If the Exif cannot be parsed, five zeros stand in for its
    // words, so the line keeps its length.
    const juce::String script =
        "import sys\n"
        "from PIL import Image\n"
        "im = Image.open(sys.argv[1])\n"
        "im.load()\n"
        "open(sys.argv[3], 'wb').write(im.info.get('icc_profile') or b'')\n"
        "dpi = im.info.get('dpi', (0, 0))\n"
        "exif = bool(im.info.get('exif')) or len(im.getexif()) > 0\n"
        "try:\n"
        "    e = im.getexif()\n"
        "    parsed = '1 %d %d %d %d' % (int(e.get(0x0100, 0)), int(e.get_ifd(0x8769).get(0xa002, 0)), len(e.get_ifd(-1)), int(e.get(0x0112, 0)))\n"
        "except Exception:\n"
        "    parsed = '0 0 0 0 0'\n"
        "print(im.width, im.height, im.mode, float(dpi[0]), float(dpi[1]), int(exif), parsed)\n"
        "open(sys.argv[2], 'wb').write(im.convert('RGBA').tobytes())\n";

    juce::ChildProcess python;

    if (! python.start (juce::StringArray { "/usr/bin/python3", "-c", script, file.getFullPathName(),
                                            pixels.getFullPathName(), icc.getFullPathName() },
                        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.error = "python3 could not be started";
        return result;
    }

    // Reading to the end comes before the wait: a child blocked on a full pipe would never exit.
    // With stderr in the same stream, a Python traceback ends up in error.
    const auto output = python.readAllProcessOutput();
    python.waitForProcessToFinish (60000);

    if (python.getExitCode() != 0)
    {
        result.error = output;
        return result;
    }

    const auto words = juce::StringArray::fromTokens (output.trim(), " ", "");

    // Six words for size, mode, dpi and the Exif flag plus the five of parsed make eleven;
    // additional output breaks the count and is reported as the error.
    if (words.size() != 11)
    {
        result.error = output;
        return result;
    }

    result.read = true;
    result.width = words[0].getIntValue();
    result.height = words[1].getIntValue();
    result.mode = words[2];
    result.dpiX = words[3].getDoubleValue();
    result.dpiY = words[4].getDoubleValue();
    result.hasExif = words[5] == "1";
    result.exifParsed = words[6] == "1";
    result.exifImageWidth = (std::uint32_t) words[7].getLargeIntValue();
    result.exifPixelX = (std::uint32_t) words[8].getLargeIntValue();
    result.exifThumbnailTags = words[9].getIntValue();
    result.exifOrientation = words[10].getIntValue();

    juce::MemoryBlock bytes;
    pixels.loadFileAsData (bytes);
    result.rgba.assign (static_cast<const std::uint8_t*> (bytes.getData()),
                        static_cast<const std::uint8_t*> (bytes.getData()) + bytes.getSize());
    icc.loadFileAsData (result.icc);
    pixels.deleteFile();
    icc.deleteFile();
    return result;
}
}
