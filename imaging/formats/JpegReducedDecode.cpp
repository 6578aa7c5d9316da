#include "imaging/formats/JpegReducedDecode.h"

#include "imaging/filters/RowBoxReducer.h"
#include "imaging/formats/JpegDecodeState.h"
#include "imaging/formats/ReducedDecode.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <jpeglib.h>

namespace
{
    /** What one reduced decode keeps beyond the shared state: where the rows go. */
    struct ReducedReadState : JpegDecodeState
    {
        using JpegDecodeState::JpegDecodeState;

        std::int64_t maxCoefficientBytes = 0;
        KwImageRgbaBytes* picture = nullptr;   // written in place when it has the library's output size
        RowBoxReducer* reducer = nullptr;      // otherwise every row goes through this
    };

    /** Reads the header and sets the library's scale for the target size.
        @param target  receives the size of the picture to make
    */
    bool readHeader (ReducedReadState* state, int maxEdge, juce::Point<int>* target)
    {
        auto& cinfo = state->cinfo;

        if (! state->readHeader() || ! state->checkCost())
            return false;

        // A file of several scans needs its whole coefficient buffer at every scale.
        if (jpeg_has_multiple_scans (&cinfo) && state->countBlocks() * (std::int64_t) sizeof (JBLOCK) > state->maxCoefficientBytes)
            return false;

        *target = ReducedDecode::reducedSize ((int) cinfo.image_width, (int) cinfo.image_height, maxEdge);

        if (setjmp (state->err.jump) != 0)
            return false;

        // The strongest reduction of the library that keeps both sides at least the target's.
        for (const unsigned int denominator : { 8u, 4u, 2u, 1u })
        {
            cinfo.scale_num = 1;
            cinfo.scale_denom = denominator;
            jpeg_calc_output_dimensions (&cinfo);

            if ((int) cinfo.output_width >= target->x && (int) cinfo.output_height >= target->y)
                break;
        }

        return true;
    }

    /** Decodes every row, once the output has started: into the picture's rows when it has the
        library's output size, else through scratch rows into the reducer; CMYK through one
        scratch row more.
    */
    bool readRows (ReducedReadState* state)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
            return false;

        const auto width = (int) cinfo.output_width;
        const auto rowBytes = cinfo.output_width * 4;
        const auto common = reinterpret_cast<j_common_ptr> (&cinfo);
        JSAMPARRAY decoded = (*cinfo.mem->alloc_sarray) (common, JPOOL_IMAGE, rowBytes, 1);
        JSAMPARRAY converted = state->cmyk ? (*cinfo.mem->alloc_sarray) (common, JPOOL_IMAGE, rowBytes, 1) : nullptr;

        while (cinfo.output_scanline < cinfo.output_height)
        {
            if (state->stopAsked())
                return false;

            const auto y = (int) cinfo.output_scanline;
            std::uint8_t* finished = state->reducer == nullptr ? state->picture->getRowPointer (y) : nullptr;
            JSAMPROW into = state->cmyk || finished == nullptr ? decoded[0] : finished;

            if (jpeg_read_scanlines (&cinfo, &into, 1) != 1)
                return false;

            if (state->cmyk)
            {
                auto* target = finished != nullptr ? finished : converted[0];
                JpegDecodeState::convertInkRow (decoded[0], target, width, state->inkInverted);
                into = target;
            }

            if (state->reducer != nullptr)
                state->reducer->addRow (into);
        }

        return true;
    }

    KwRef<KwImageRgbaBytes> decodeWith (ReducedReadState& state, int maxEdge, juce::Point<int>* librarySize)
    {
        juce::Point<int> target;

        if (! readHeader (&state, maxEdge, &target))
            return {};

        if (librarySize != nullptr)
            *librarySize = { (int) state.cinfo.output_width, (int) state.cinfo.output_height };

        auto picture = KwImageRgbaBytes::create (target.x, target.y);

        if (picture == nullptr)
            return {};

        std::optional<RowBoxReducer> reducer;
        const int outputWidth = (int) state.cinfo.output_width, outputHeight = (int) state.cinfo.output_height;

        if (outputWidth != target.x || outputHeight != target.y)
            reducer.emplace (outputWidth, outputHeight, *picture);

        state.picture = picture.get();
        state.reducer = reducer.has_value() ? &*reducer : nullptr;

        if (! state.startOutput() || ! readRows (&state) || ! state.finish())
            return {};

        return picture;
    }
}

KwRef<KwImageRgbaBytes> JpegReducedDecode::decode (juce::InputStream& input, int maxEdge, const std::atomic<bool>* stop,
                                                   std::int64_t maxCoefficientBytes, juce::Point<int>* librarySize)
{
    const auto total = input.getTotalLength();
    const auto streamBytes = total - input.getPosition();

    if (total < 0 || streamBytes <= 16)
        return {};

    auto state = std::make_unique<ReducedReadState> (input, streamBytes, stop);
    state->maxCoefficientBytes = maxCoefficientBytes;
    return decodeWith (*state, maxEdge, librarySize);
}
