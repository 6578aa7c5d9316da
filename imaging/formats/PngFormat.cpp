#include "imaging/formats/PngFormat.h"

#include "imaging/pixels/PixelLimits.h"

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
    // Metres to inches; the reader divides in single precision, the writer multiplies in double.
    constexpr float metresPerInchFloat = 39.3701f;
    constexpr double metresPerInchDouble = 39.3701;

    void onPngError (png_structp png, png_const_charp)  { png_longjmp (png, 1); }
    void onPngWarning (png_structp, png_const_charp)    {}

    //==============================================================================
    /** What the decoder learns and where it writes. Plain data that lives in the caller's
        frame, so nothing here is lost or left half-destroyed when libpng jumps back.
    */
    struct PngReadState
    {
        juce::InputStream* input = nullptr;
        png_structp png = nullptr;
        png_infop info = nullptr;

        png_uint_32 width = 0, height = 0;
        bool hasAlpha = false;
        bool hasPhys = false;
        png_uint_32 physX = 0, physY = 0;
        int physUnit = 0;
        int numPasses = 1;

        std::uint8_t* pixels = nullptr;     // the destination picture's memory
        std::size_t lineStride = 0;
        png_uint_32 rowsRead = 0;
        bool streamEnded = false;
    };

    void readPngData (png_structp png, png_bytep data, size_t length)
    {
        auto* state = static_cast<PngReadState*> (png_get_io_ptr (png));
        size_t done = 0;

        while (done < length)
        {
            const auto chunk = (int) std::min<size_t> (length - done, 1 << 30);
            const auto got = state->input->read (data + done, chunk);

            if (got <= 0)
                break;

            done += (size_t) got;
        }

        if (done < length)
        {
            state->streamEnded = true;
            png_error (png, "stream ended");
        }
    }

    /** Reads the header and sets up the expansion to 8-bit RGB or RGBA, in BGR(A) order.
        Every libpng call that may fail happens in this frame, which set the jump target.
    */
    bool readPngHeader (PngReadState* state)
    {
        png_structp png = state->png;
        png_infop info = state->info;

        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        png_set_read_fn (png, state, readPngData);

        // Width and height each stay below the pixel cap; the area is checked below.
        png_set_user_limits (png, (png_uint_32) PixelLimits::maxPixels, (png_uint_32) PixelLimits::maxPixels);

        png_read_info (png, info);

        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colourType = 0, interlaceType = 0;
        png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlaceType, nullptr, nullptr);

        if (! PixelLimits::isAcceptableSize (width, height))
            return false;

        if (bitDepth == 16)
            png_set_strip_16 (png);

        if (colourType == PNG_COLOR_TYPE_PALETTE || bitDepth < 8)
            png_set_expand (png);

        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_gray_to_rgb (png);

        const bool hasTrns = png_get_valid (png, info, PNG_INFO_tRNS) != 0;

        if (hasTrns)
            png_set_expand (png);

        state->hasAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || hasTrns;

        // Without alpha the rows land as 3-byte BGR; with alpha as BGRA (premultiplied later).
        if (state->hasAlpha && (colourType & PNG_COLOR_MASK_ALPHA) == 0)
            png_set_add_alpha (png, 0xff, PNG_FILLER_AFTER);

        png_set_bgr (png);
        state->numPasses = png_set_interlace_handling (png);
        png_read_update_info (png, info);

        if (png_get_rowbytes (png, info) != (size_t) width * (state->hasAlpha ? 4u : 3u))
            return false;

        png_uint_32 resX = 0, resY = 0;
        int unit = 0;

        if (png_get_pHYs (png, info, &resX, &resY, &unit) != 0)
        {
            state->hasPhys = true;
            state->physX = resX;
            state->physY = resY;
            state->physUnit = unit;
        }

        state->width = width;
        state->height = height;
        return true;
    }

    /** Reads every pass of every row into state->pixels, then the chunks after the image data. */
    bool readPngRows (PngReadState* state)
    {
        png_structp png = state->png;

        if (setjmp (png_jmpbuf (png)) != 0)
            return false;

        for (int pass = 0; pass < state->numPasses; ++pass)
        {
            for (png_uint_32 y = 0; y < state->height; ++y)
            {
                png_read_row (png, state->pixels + (std::size_t) y * state->lineStride, nullptr);
                ++state->rowsRead;
            }
        }

        png_read_end (png, nullptr);
        return true;
    }

    //==============================================================================
    struct PngWriteState
    {
        juce::OutputStream* output = nullptr;
        const std::uint8_t* rows = nullptr;     // 8-bit RGB or RGBA rows, packed
        png_uint_32 width = 0, height = 0;
        bool hasAlpha = false;
        png_uint_32 physX = 0, physY = 0;
        bool writeFailed = false;
    };

    void writePngData (png_structp png, png_bytep data, size_t length)
    {
        auto* state = static_cast<PngWriteState*> (png_get_io_ptr (png));

        if (! state->output->write (data, length))
        {
            state->writeFailed = true;
            png_error (png, "write failed");
        }
    }

    void flushPngData (png_structp png)
    {
        static_cast<PngWriteState*> (png_get_io_ptr (png))->output->flush();
    }

    bool encodePng (PngWriteState* state)
    {
        png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);

        if (png == nullptr)
            return false;

        png_infop info = png_create_info_struct (png);

        if (info == nullptr)
        {
            png_destroy_write_struct (&png, nullptr);
            return false;
        }

        if (setjmp (png_jmpbuf (png)) != 0)
        {
            png_destroy_write_struct (&png, &info);
            return false;
        }

        png_set_write_fn (png, state, writePngData, flushPngData);
        png_set_IHDR (png, info, state->width, state->height, 8,
                      state->hasAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);

        png_color_8 significantBits {};
        significantBits.red = significantBits.green = significantBits.blue = 8;
        significantBits.alpha = 8;
        png_set_sBIT (png, info, &significantBits);
        png_set_pHYs (png, info, state->physX, state->physY, PNG_RESOLUTION_METER);

        png_write_info (png, info);

        const std::size_t rowBytes = (std::size_t) state->width * (state->hasAlpha ? 4u : 3u);

        for (png_uint_32 y = 0; y < state->height; ++y)
            png_write_row (png, state->rows + (std::size_t) y * rowBytes);

        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        return ! state->writeFailed;
    }

    /** Pixels per metre for a dpi property: truncate(double(float(dpi)) x 39.3701), kept inside
        what a pHYs field can hold (a NaN or negative value gives 0).
    */
    png_uint_32 pixelsPerMetre (const juce::var* dpiValue)
    {
        const double dpi = dpiValue != nullptr ? (double) *dpiValue : 72.0;
        const double perMetre = (double) (float) dpi * metresPerInchDouble;

        if (! (perMetre >= 0.0))
            return 0;

        return perMetre >= 2147483647.0 ? 2147483647u : (png_uint_32) perMetre;
    }
}

//==============================================================================
juce::String PNGImageFormat::getFormatName()                       { return "PNG"; }
bool PNGImageFormat::usesFileExtension (const juce::File& file)    { return file.hasFileExtension ("png"); }

bool PNGImageFormat::canUnderstand (juce::InputStream& input)
{
    char header[4];
    return input.read (header, 4) == 4 && header[1] == 'P' && header[2] == 'N' && header[3] == 'G';
}

juce::Image PNGImageFormat::decodeImage (juce::InputStream& input)
{
    PngReadState state;
    state.input = &input;
    state.png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);

    if (state.png == nullptr)
        return {};

    state.info = png_create_info_struct (state.png);

    if (state.info == nullptr || ! readPngHeader (&state))
    {
        png_destroy_read_struct (&state.png, state.info != nullptr ? &state.info : nullptr, nullptr);
        return {};
    }

    juce::Image image (state.hasAlpha ? juce::Image::ARGB : juce::Image::RGB,
                       (int) state.width, (int) state.height, true);

    bool usable = false;

    if (image.isValid())
    {
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readWrite);

        if (bitmap.pixelStride == (state.hasAlpha ? 4 : 3))
        {
            state.pixels = bitmap.data;
            state.lineStride = (std::size_t) bitmap.lineStride;

            // A stream that ends inside the pixel data keeps the rows read so far; the rest
            // stay cleared. Any other failure (bad CRC, corrupt data) refuses the picture.
            usable = readPngRows (&state) || (state.streamEnded && state.rowsRead > 0);

            if (usable && state.hasAlpha)
            {
                for (png_uint_32 y = 0; y < state.height; ++y)
                {
                    auto* pixel = reinterpret_cast<juce::PixelARGB*> (bitmap.getLinePointer ((int) y));

                    for (png_uint_32 x = 0; x < state.width; ++x)
                        pixel[x].premultiply();
                }
            }
        }
    }

    png_destroy_read_struct (&state.png, &state.info, nullptr);

    if (! usable)
        return {};

    auto* properties = image.getProperties();
    properties->set ("originalImageHadAlpha", image.hasAlphaChannel());

    if (state.hasPhys && state.physUnit == PNG_RESOLUTION_METER)
    {
        properties->set ("resX", (double) ((float) state.physX / metresPerInchFloat));
        properties->set ("resY", (double) ((float) state.physY / metresPerInchFloat));
    }

    return image;
}

bool PNGImageFormat::writeImageToStream (const juce::Image& sourceImage, juce::OutputStream& destStream)
{
    if (! sourceImage.isValid())
        return false;

    // A single-channel picture goes out as RGBA like any picture with alpha.
    const juce::Image image = sourceImage.getFormat() == juce::Image::SingleChannel
                                  ? sourceImage.convertedToFormat (juce::Image::ARGB)
                                  : sourceImage;

    PngWriteState state;
    state.output = &destStream;
    state.width = (png_uint_32) image.getWidth();
    state.height = (png_uint_32) image.getHeight();
    state.hasAlpha = image.getFormat() != juce::Image::RGB;

    const auto* properties = sourceImage.getProperties();
    state.physX = pixelsPerMetre (properties->getVarPointer ("resX"));
    state.physY = pixelsPerMetre (properties->getVarPointer ("resY"));

    std::size_t byteCount = 0;

    if (! PixelLimits::checkedByteCount (image.getWidth(), image.getHeight(), state.hasAlpha ? 4 : 3, byteCount))
        return false;

    juce::HeapBlock<std::uint8_t> rows;
    rows.allocate (byteCount, false);

    if (rows == nullptr)
        return false;

    {
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
        std::uint8_t* out = rows;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            const std::uint8_t* in = bitmap.getLinePointer (y);

            if (state.hasAlpha)
            {
                for (int x = 0; x < image.getWidth(); ++x, in += bitmap.pixelStride)
                {
                    juce::PixelARGB p (*reinterpret_cast<const juce::PixelARGB*> (in));
                    p.unpremultiply();
                    *out++ = p.getRed();
                    *out++ = p.getGreen();
                    *out++ = p.getBlue();
                    *out++ = p.getAlpha();
                }
            }
            else
            {
                for (int x = 0; x < image.getWidth(); ++x, in += bitmap.pixelStride)
                {
                    const auto* p = reinterpret_cast<const juce::PixelRGB*> (in);
                    *out++ = p->getRed();
                    *out++ = p->getGreen();
                    *out++ = p->getBlue();
                }
            }
        }
    }

    state.rows = rows;
    return encodePng (&state);
}
