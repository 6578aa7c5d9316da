/*
 * Turns finished pictures and masks into JPEG or PNG bytes in memory, and reduces them to square
 * thumbnails. Colour pixels arrive as four bytes with alpha first; both colour encoders drop the
 * alpha and keep red, green and blue. JPEG goes through a JUCE image, while the PNG encoders hand
 * libpng a table of row pointers and collect its output in a byte vector. Failures come back as an
 * empty block or a null thumbnail.
 */
#include "Encoding.h"

#include "imaging/pixels/KwImageAlphaByte.h"
#include "imaging/pixels/KwImageRgbaBytes.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace
{
    juce::Image toOpaqueImage (const KwImageRgbaBytes& picture)
    {
        // The image is not cleared, because the loops below write every pixel.
        juce::Image image (juce::Image::RGB, picture.getWidth(), picture.getHeight(), false);
        juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < picture.getHeight(); ++y)
        {
            const std::uint8_t* in = picture.getRowPointer (y);
            std::uint8_t* out = bitmap.getLinePointer (y);

            for (int x = 0; x < picture.getWidth(); ++x)
            {
                // JUCE's RGB pixels are stored B, G, R in memory on little-endian machines.
                auto* pixel = reinterpret_cast<juce::PixelRGB*> (out + x * bitmap.pixelStride);
                // Byte 0 of each source pixel is alpha and is skipped. setARGB places the channels
                // in JUCE's own order, so this code need not know it.
                pixel->setARGB (255, in[x * 4 + 1], in[x * 4 + 2], in[x * 4 + 3]);
            }
        }

        return image;
    }

    struct PngSink
    {
        std::vector<std::uint8_t> bytes;
    };

    // libpng calls this repeatedly with consecutive pieces of the file, so they must be appended
    // in order. The sink is the pointer given to png_set_write_fn.
    void appendPngBytes (png_structp png, png_bytep data, png_size_t length)
    {
        auto* sink = static_cast<PngSink*> (png_get_io_ptr (png));
        sink->bytes.insert (sink->bytes.end(), data, data + length);
    }

    // libpng needs a flush function here: given null, it would fall back to one that treats the
    // sink pointer as a FILE.
    void flushNothing (png_structp) {}

    /** Writes rows of 8-bit samples; the whole libpng session lives in this frame, so an error
        longjmps back to a live setjmp. rows holds height pointers that outlive the call.
    */
    bool writePng (PngSink& sink, int width, int height, int colourType, png_bytep* rows)
    {
        png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);

        if (png == nullptr)
            return false;

        png_infop info = png_create_info_struct (png);

        // A libpng error jumps back to this condition with a non-zero result, and the block then
        // frees both structs. The info test comes first, so setjmp runs only when there is
        // something to write. png and info do not change after this point, so their values survive
        // the jump; the byte vector belongs to the caller, so its destructor is not skipped.
        if (info == nullptr || setjmp (png_jmpbuf (png)))
        {
            png_destroy_write_struct (&png, &info);
            return false;
        }

        // The order is fixed: output function and header settings first, then the header, the rows
        // and the end chunk.
        png_set_write_fn (png, &sink, appendPngBytes, flushNothing);
        png_set_IHDR (png, info, static_cast<png_uint_32> (width), static_cast<png_uint_32> (height), 8, colourType,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level (png, 6);
        png_write_info (png, info);
        png_write_image (png, rows);
        png_write_end (png, info);
        png_destroy_write_struct (&png, &info);
        return true;
    }
}

namespace AssetEncoding
{
    juce::MemoryBlock encodeJpeg (const KwImageRgbaBytes& picture, float quality)
    {
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat format;
        format.setQuality (quality);

        if (! format.writeImageToStream (toOpaqueImage (picture), out))
            return {};

        return out.getMemoryBlock();
    }

    juce::MemoryBlock encodeGreyPng (const KwImageAlphaByte& mask)
    {
        if (! mask.isValid())
            return {};

        std::vector<png_bytep> rows (static_cast<std::size_t> (mask.getHeight()));

        // Row pointers let libpng follow the mask's own row spacing without a copy. Its interface
        // wants non-const pointers, hence the cast, but writing only reads the rows.
        for (int y = 0; y < mask.getHeight(); ++y)
            rows[static_cast<std::size_t> (y)] = const_cast<png_bytep> (mask.getRowPointer (y));

        PngSink sink;

        if (! writePng (sink, mask.getWidth(), mask.getHeight(), PNG_COLOR_TYPE_GRAY, rows.data()))
            return {};

        // The block copies the bytes, so the sink may go out of scope.
        return juce::MemoryBlock (sink.bytes.data(), sink.bytes.size());
    }

    juce::MemoryBlock encodePng (const KwImageRgbaBytes& picture)
    {
        if (! picture.isValid())
            return {};

        const int w = picture.getWidth();
        // The product is formed in size_t, so large pictures do not overflow int. The buffer is
        // never resized afterwards, which keeps the row pointers into it valid.
        std::vector<std::uint8_t> rgb (static_cast<std::size_t> (w) * 3 * static_cast<std::size_t> (picture.getHeight()));
        std::vector<png_bytep> rows (static_cast<std::size_t> (picture.getHeight()));

        for (int y = 0; y < picture.getHeight(); ++y)
        {
            const std::uint8_t* in = picture.getRowPointer (y);
            std::uint8_t* out = rgb.data() + static_cast<std::size_t> (y) * static_cast<std::size_t> (w) * 3;
            rows[static_cast<std::size_t> (y)] = out;

            for (int x = 0; x < w; ++x)
            {
                out[x * 3] = in[x * 4 + 1];
                out[x * 3 + 1] = in[x * 4 + 2];
                out[x * 3 + 2] = in[x * 4 + 3];
            }
        }

        PngSink sink;

        if (! writePng (sink, w, picture.getHeight(), PNG_COLOR_TYPE_RGB, rows.data()))
            return {};

        return juce::MemoryBlock (sink.bytes.data(), sink.bytes.size());
    }

    KwRef<KwImageRgbaBytes> squareThumbnail (const KwImageRgbaBytes& picture, int size)
    {
        const int side = std::min (picture.getWidth(), picture.getHeight());
        // Whole pixels per thumbnail pixel, rounded down; size must be above zero. A 3000 x 2000
        // picture at size 100 gives blocks of 20. A picture with a side shorter than size gives 0,
        // and the result is null.
        const int block = side / size;

        if (block < 1)
            return nullptr;

        // Centres the sampled square, which also shares out the remainder of the division. With
        // 3000 x 2000 and blocks of 20, x0 is 500 and y0 is 0.
        const int x0 = (picture.getWidth() - block * size) / 2;
        const int y0 = (picture.getHeight() - block * size) / 2;
        auto thumb = KwImageRgbaBytes::create (size, size);

        if (thumb == nullptr)
            return nullptr;

        for (int ty = 0; ty < size; ++ty)
            for (int tx = 0; tx < size; ++tx)
            {
                int sums[4] {};

                for (int y = 0; y < block; ++y)
                {
                    const std::uint8_t* row = picture.getRowPointer (y0 + ty * block + y) + (x0 + tx * block) * 4;

                    // Four bytes make a pixel, so the low two bits of x select the channel.
                    for (int x = 0; x < block * 4; ++x)
                        sums[x & 3] += row[x];
                }

                const int n = block * block;
                std::uint8_t* out = thumb->getRowPointer (ty) + tx * 4;

                // Adding half of n rounds to the nearest value: a sum of 1000 over 400 pixels
                // gives 3, where plain division would give 2.
                for (int c = 0; c < 4; ++c)
                    out[c] = static_cast<std::uint8_t> ((sums[c] + n / 2) / n);
            }

        return thumb;
    }

    KwRef<KwImageAlphaByte> squareThumbnail (const KwImageAlphaByte& mask, int size)
    {
        const int side = std::min (mask.getWidth(), mask.getHeight());
        const int block = side / size;

        if (block < 1)
            return nullptr;

        // Same centring as for pictures: a 1500 x 1000 mask at size 100 has blocks of 10, so x0 is
        // 250 and y0 is 0.
        const int x0 = (mask.getWidth() - block * size) / 2;
        const int y0 = (mask.getHeight() - block * size) / 2;
        auto thumb = KwImageAlphaByte::create (size, size);

        if (thumb == nullptr)
            return nullptr;

        for (int ty = 0; ty < size; ++ty)
            for (int tx = 0; tx < size; ++tx)
            {
                int sum = 0;

                for (int y = 0; y < block; ++y)
                {
                    const std::uint8_t* row = mask.getRowPointer (y0 + ty * block + y) + x0 + tx * block;

                    for (int x = 0; x < block; ++x)
                        sum += row[x];
                }

                const int n = block * block;
                // Rounded to the nearest value, so an even area keeps its tone: 100 pixels of 127
                // give (12700 + 50) / 100, again 127.
                thumb->getRowPointer (ty)[tx] = static_cast<std::uint8_t> ((sum + n / 2) / n);
            }

        return thumb;
    }
}
