#include "FuzzTarget.h"

#include "PictureReaderFuzzing.h"

#include "imaging/formats/JpegBandDecoder.h"
#include "imaging/formats/JpegErrorManager.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/pixels/ParallelRows.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
    // The banded decode below holds the picture and a decompressor a band; this keeps it well
    // within the fuzzer's allocation limit.
    constexpr std::int64_t maxBandedPixels = std::int64_t (1) << 22;

    /** The library's reading of a file's header, set up as the reader sets it up. */
    struct Header
    {
        jpeg_decompress_struct cinfo;
        JpegErrorManager err;
        bool created = false;
    };

    bool readHeader (Header* h, const std::uint8_t* data, std::size_t size)
    {
        if (setjmp (h->err.jump) != 0)
            return false;

        h->cinfo.err = &h->err.pub;
        jpeg_create_decompress (&h->cinfo);
        h->created = true;
        jpeg_mem_src (&h->cinfo, data, (unsigned long) size);

        if (jpeg_read_header (&h->cinfo, TRUE) != JPEG_HEADER_OK)
            return false;

        h->cinfo.out_color_space = JCS_EXT_ARGB;
        jpeg_calc_output_dimensions (&h->cinfo);
        return true;
    }

    /** The one-pass decode, whatever the cores (the reader cuts files into bands only on
        several).
    */
    KwRef<KwImageRgbaBytes> decodeInOnePass (const std::uint8_t* data, std::size_t size)
    {
        juce::MemoryInputStream in (data, size, false);
        juce::NamedValueSet properties;
        ParallelRows::setMaxBands (1);
        auto picture = JPEGImageFormat::decodePicture (in, properties);
        ParallelRows::setMaxBands (0);
        return picture;
    }

    /** Decodes in bands any file whose structure allows it, whatever its size and the cores, and
        holds the bands to their promise: the rows of one pass of the library.
    */
    void fuzzBandDecoder (const std::uint8_t* data, std::size_t size)
    {
        auto header = std::make_unique<Header>();
        header->err.setUp();

        if (readHeader (header.get(), data, size) && JpegBandDecoder::suits (header->cinfo, 0)
             && (std::int64_t) header->cinfo.output_width * header->cinfo.output_height <= maxBandedPixels)
        {
            auto banded = KwImageRgbaBytes::create ((int) header->cinfo.output_width, (int) header->cinfo.output_height);
            std::size_t end = 0;

            if (banded != nullptr && JpegBandDecoder::decode (data, size, header->cinfo, *banded, end))
            {
                if (end > size)
                    std::abort();

                const auto onePass = decodeInOnePass (data, size);

                if (onePass != nullptr && onePass->getByteCount() == banded->getByteCount()
                     && std::memcmp (onePass->getPixels(), banded->getPixels(), banded->getByteCount()) != 0)
                    std::abort();
            }
        }

        if (header->created)
            jpeg_destroy_decompress (&header->cinfo);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    fuzzPictureReader (data, size, withSizeRefusalChecked (JPEGImageFormat::decodePicture));
    fuzzBandDecoder (data, size);
    return 0;
}
