#include "imaging/formats/JpegFormat.h"

#include "imaging/formats/ExtendedXmp.h"
#include "imaging/formats/JpegBandDecoder.h"
#include "imaging/formats/JpegBandEncoder.h"
#include "imaging/formats/JpegDecodeState.h"
#include "imaging/formats/JpegMarkers.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PagePrefault.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/PixelRows.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/ParallelRows.h"
#include "imaging/pixels/PixelLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <list>
#include <new>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace
{
    // What a file decoded in bands may hold beyond 4 bytes a pixel (its markers) and still be read whole.
    constexpr std::int64_t maxBandFileSlackBytes = std::int64_t (16) << 20;

    // A stream of unknown length is read into memory, but never more than this.
    constexpr std::int64_t maxUnknownStreamBytes = PixelLimits::maxPixels * 4;

    //==============================================================================
    /** What one decode keeps beyond the shared state: the markers and the picture. */
    struct JpegReadState : JpegDecodeState
    {
        using JpegDecodeState::JpegDecodeState;

        bool keepsMarkers = true;               // false: the header's size is all that is wanted
        ExtendedXmp::Tracker::KeptMarkers kept;
        bool keptExif = false, keptXmp = false; // the pieces the writers carry, among the kept
        int keptIccChunks = 0;
        ExtendedXmp::Tracker extendedXmp;

        KwImageRgbaBytes* picture = nullptr;
    };

    JpegReadState& stateOf (j_common_ptr cinfo)
    {
        return static_cast<JpegReadState&> (JpegDecodeState::of (cinfo));
    }

    //==============================================================================
    /** A new kept marker of numBytes bytes at the list's end, still to be filled.
        @returns null when memory ran out
    */
    std::uint8_t* addKeptMarker (JpegReadState& state, int code, std::size_t numBytes) noexcept
    {
        try
        {
            JpegMarkers::Payload::Ptr payload (new JpegMarkers::Payload (numBytes));
            state.kept.emplace_back (code, payload);
            return payload->getData();
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    /** The fields the library fills from a JFIF APP0 or an Adobe APP14 marker, as its own
        marker reader fills them (the last such marker wins).
    */
    void readHeaderFields (j_decompress_ptr cinfo, int code, const std::uint8_t* data, std::size_t size)
    {
        if (code == JPEG_APP0 && size >= 14 && std::memcmp (data, "JFIF\0", 5) == 0)
        {
            cinfo->saw_JFIF_marker = TRUE;
            cinfo->JFIF_major_version = data[5];
            cinfo->JFIF_minor_version = data[6];
            cinfo->density_unit = data[7];
            cinfo->X_density = (UINT16) ((data[8] << 8) | data[9]);
            cinfo->Y_density = (UINT16) ((data[10] << 8) | data[11]);
        }
        else if (code == JPEG_APP0 + 14 && size >= 12 && std::memcmp (data, "Adobe", 5) == 0)
        {
            cinfo->saw_Adobe_marker = TRUE;
            cinfo->Adobe_transform = data[11];
        }
    }

    /** Whether a marker past JpegMarkers::maxKeptMarkers is kept all the same: the first Exif
        block and XMP packet and the profile's chunks, which the writers carry on
        (PictureMetadata), while the file has not given them yet, and the extension segments the
        XMP packet names (ExtendedXmp::Tracker). So a file of any number of markers keeps at most
        maxIccChunks + ExtendedXmp::maxSegmentsPastCount + 2 beyond the count.
    */
    bool keptPastTheCount (const JpegReadState& state, int code, PictureMetadata::Piece piece,
                           const std::uint8_t* head, std::size_t headBytes)
    {
        switch (piece)
        {
            case PictureMetadata::Piece::exif:      return ! state.keptExif;
            case PictureMetadata::Piece::xmp:       return ! state.keptXmp;
            case PictureMetadata::Piece::iccChunk:  return state.keptIccChunks < PictureMetadata::maxIccChunks;
            case PictureMetadata::Piece::none:      break;
        }

        return state.extendedXmp.keepsPastTheCount (code, head, headBytes);
    }

    /** The library's marker processor for every COM and APPn marker while markers are kept: the
        payload goes from the source buffer straight into a payload of its own, so a file's
        markers are held once. A length below 2 is skipped as the library skips it. Past
        JpegMarkers::maxKeptMarkers only the metadata the writers carry is kept (see
        keptPastTheCount); of the rest only the JFIF and Adobe fields are read.
    */
    boolean readKeptMarker (j_decompress_ptr cinfo)
    {
        auto& state = stateOf (reinterpret_cast<j_common_ptr> (cinfo));
        std::uint8_t lengthBytes[2];
        JpegDecodeState::readSourceBytes (cinfo, lengthBytes, 2);
        const int length = (lengthBytes[0] << 8) | lengthBytes[1];

        if (length < 2)
            return TRUE;

        const int code = cinfo->unread_marker;
        const auto numBytes = (std::size_t) length - 2;

        static_assert (ExtendedXmp::segmentHeaderBytes >= PictureMetadata::pieceNameBytes);
        std::uint8_t head[ExtendedXmp::segmentHeaderBytes];
        const auto headBytes = std::min (numBytes, sizeof (head));
        JpegDecodeState::readSourceBytes (cinfo, head, headBytes);
        const auto piece = PictureMetadata::pieceOf (code, head, headBytes);
        const bool pastTheCount = state.kept.size() >= (std::size_t) JpegMarkers::maxKeptMarkers;

        if (pastTheCount && ! keptPastTheCount (state, code, piece, head, headBytes))
        {
            state.extendedXmp.skipped (code, head, headBytes);
            readHeaderFields (cinfo, code, head, headBytes);
            JpegDecodeState::skipSourceBytes (cinfo, (long) (numBytes - headBytes));
            return TRUE;
        }

        auto* dest = addKeptMarker (state, code, numBytes);

        if (dest == nullptr)
        {
            PixelLimits::noteFailedAllocation();
            cinfo->err->error_exit (reinterpret_cast<j_common_ptr> (cinfo));
        }

        std::memcpy (dest, head, headBytes);
        JpegDecodeState::readSourceBytes (cinfo, dest + headBytes, numBytes - headBytes);
        readHeaderFields (cinfo, code, dest, numBytes);
        state.extendedXmp.kept (code, dest, numBytes, pastTheCount);

        state.keptExif = state.keptExif || piece == PictureMetadata::Piece::exif;
        state.keptXmp = state.keptXmp || piece == PictureMetadata::Piece::xmp;
        state.keptIccChunks += piece == PictureMetadata::Piece::iccChunk ? 1 : 0;
        return TRUE;
    }

    void setKeptMarkerProcessors (JpegDecodeState& state)
    {
        jpeg_set_marker_processor (&state.cinfo, JPEG_COM, readKeptMarker);

        for (int m = 0; m < 16; ++m)
            jpeg_set_marker_processor (&state.cinfo, JPEG_APP0 + m, readKeptMarker);
    }

    bool readJpegHeader (JpegReadState& state)
    {
        return state.readHeader (state.keepsMarkers ? setKeptMarkerProcessors : nullptr) && state.checkCost();
    }

    /** Decodes every row into the picture, once the output has started: RGB output lands in
        place (the library writes alpha, red, green, blue), CMYK goes through one scratch row.
    */
    bool readJpegRows (JpegReadState* state)
    {
        auto& cinfo = state->cinfo;

        if (setjmp (state->err.jump) != 0)
            return false;

        auto& picture = *state->picture;
        const auto width = (int) cinfo.output_width;
        constexpr int maxRowsPerCall = 16;

        JSAMPARRAY scratch = nullptr;

        if (state->cmyk)
            scratch = (*cinfo.mem->alloc_sarray) (reinterpret_cast<j_common_ptr> (&cinfo), JPOOL_IMAGE,
                                                  cinfo.output_width * 4, 1);

        while (cinfo.output_scanline < cinfo.output_height)
        {
            const auto y = (int) cinfo.output_scanline;

            if (scratch != nullptr)
            {
                if (jpeg_read_scanlines (&cinfo, scratch, 1) != 1)
                    return false;

                JpegDecodeState::convertInkRow (scratch[0], picture.getRowPointer (y), width, state->inkInverted);
                continue;
            }

            JSAMPROW rows[maxRowsPerCall];
            const int count = juce::jmin (maxRowsPerCall, (int) cinfo.output_height - y);

            for (int i = 0; i < count; ++i)
                rows[i] = picture.getRowPointer (y + i);

            if (jpeg_read_scanlines (&cinfo, rows, (JDIMENSION) count) == 0)
                return false;
        }

        return true;
    }

    bool startsWith (const JpegMarkers::Payload& payload, const char* text, std::size_t length)
    {
        return payload.getSize() >= length && std::memcmp (payload.getData(), text, length) == 0;
    }

    /** Moves the kept markers into the picture's properties. A CMYK source's ICC profile and
        Adobe marker describe the inks, not the RGB picture made from them, so they go; an XMP
        packet naming an extension whose segments were not all kept loses its pointer
        (ExtendedXmp::Tracker::mend).
        @returns false when memory ran out
    */
    bool keepMarkers (JpegReadState& state, juce::NamedValueSet& properties)
    {
        try
        {
            state.extendedXmp.mend (state.kept);
            int count = 0;

            for (const auto& [code, payload] : state.kept)
            {
                if (state.cmyk
                     && ((code == JPEG_APP0 + 2 && startsWith (*payload, "ICC_PROFILE\0", 12))
                          || (code == JPEG_APP0 + 14 && startsWith (*payload, "Adobe", 5))))
                    continue;

                ++count;
                properties.set (JpegMarkers::codeKey (count), code);
                properties.set (JpegMarkers::dataKey (count), juce::var (payload.get()));
            }

            if (count > 0)
                properties.set ("markerCount", count);

            return true;
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }
    }

    /** A JFIF density in dots per centimetre as dots per inch, rounded, within the field's range. */
    int perCentimetreToDpi (unsigned int density)
    {
        return (int) juce::jlimit (1.0, 65535.0, std::floor ((double) density * 2.54 + 0.5));
    }

    void setResolution (const jpeg_decompress_struct& cinfo, juce::NamedValueSet& properties)
    {
        int resX = 72, resY = 72;

        if (cinfo.saw_JFIF_marker && cinfo.X_density > 1 && cinfo.Y_density > 1)
        {
            if (cinfo.density_unit == 1)
            {
                resX = cinfo.X_density;
                resY = cinfo.Y_density;
            }
            else if (cinfo.density_unit == 2)
            {
                resX = perCentimetreToDpi (cinfo.X_density);
                resY = perCentimetreToDpi (cinfo.Y_density);
            }
        }

        properties.set ("resX", resX);
        properties.set ("resY", resY);
    }

    /** Decodes the rows in bands when the file has restart markers that allow it and the
        process may use several cores (see JpegBandDecoder): the whole file is read into memory
        first. Otherwise, or when the file's structure turns out not to allow it, the stream is
        left where the header's reading left it for the decode in one pass.
        @returns the bytes from the file's start to the end of its end marker, or -1
    */
    std::int64_t decodeInBands (JpegReadState& state, juce::InputStream& input, std::int64_t startPosition,
                                KwImageRgbaBytes& picture)
    {
        const auto& header = state.cinfo;
        const auto pixels = (std::int64_t) header.output_width * (std::int64_t) header.output_height;

        // A file far bigger than its pixels could need is not read whole.
        if (ParallelRows::defaultBandCount() < 2 || state.streamBytes > pixels * 4 + maxBandFileSlackBytes
             || ! JpegBandDecoder::suits (header))
            return -1;

        const auto headerEnd = input.getPosition();
        juce::HeapBlock<std::uint8_t> bytes;
        bytes.malloc ((std::size_t) state.streamBytes);

        if (bytes == nullptr)
            return -1;

        std::size_t end = 0;
        const bool decoded = input.setPosition (startPosition)
                              && input.read (bytes.get(), (int) state.streamBytes) == (int) state.streamBytes
                              && JpegBandDecoder::decode (bytes.get(), (std::size_t) state.streamBytes, header, picture, end);

        if (! decoded)
        {
            input.setPosition (headerEnd);
            return -1;
        }

        return (std::int64_t) end;
    }

    KwRef<KwImageRgbaBytes> decodeFromStream (juce::InputStream& input, std::int64_t streamBytes, juce::NamedValueSet& properties,
                                              bool& refusedForSize, TruncationRule::RowsRead& rowsRead)
    {
        const auto startPosition = input.getPosition();

        if (streamBytes <= 16)
            return {};

        auto state = std::make_unique<JpegReadState> (input, streamBytes);
        KwRef<KwImageRgbaBytes> picture;
        const bool headerRead = readJpegHeader (*state);
        refusedForSize = state->tooLarge;

        if (headerRead)
        {
            picture = KwImageRgbaBytes::create ((int) state->cinfo.output_width, (int) state->cinfo.output_height);
            state->picture = picture.get();

            bool decoded = false;
            std::int64_t bandsEnd = -1;

            if (picture != nullptr)
                bandsEnd = decodeInBands (*state, input, startPosition, *picture);

            if (picture != nullptr && bandsEnd < 0)
            {
                // The decoder fills the rows on this thread while another makes the pages ready.
                const PagePrefault prefault (picture->getPixels(), std::size_t (picture->getWidth()) * std::size_t (picture->getHeight()) * 4);
                decoded = state->startOutput() && readJpegRows (state.get());
            }

            if (decoded || bandsEnd >= 0)
            {
                properties.set ("originalImageHadAlpha", false);

                if (! keepMarkers (*state, properties))
                {
                    PixelLimits::noteFailedAllocation();
                    decoded = false;
                    bandsEnd = -1;
                }
            }

            // Finishing frees the library's saved markers, so it comes after they are copied.
            if (decoded)
                decoded = state->finish();

            if (decoded || bandsEnd >= 0)
            {
                setResolution (state->cinfo, properties);
                rowsRead = state->rowsRead();

                input.setPosition (startPosition + (bandsEnd >= 0 ? bandsEnd : state->bytesConsumed()));
                decoded = true;
            }
            else
            {
                picture.reset();
                properties.clear();
            }
        }

        return picture;
    }

    /** A dpi property rounded to the nearest integer inside what the JFIF field can hold. */
    unsigned int jfifDensity (const juce::var* value)
    {
        const double dpi = value != nullptr ? (double) *value : 72.0;

        if (! (dpi == dpi))
            return 72;

        return (unsigned int) juce::jlimit (1.0, 65535.0, std::floor (dpi + 0.5));
    }

    /** True for a kept marker the writer leaves out: the library writes its own JFIF header,
        and an Adobe APP0 would contradict it.
    */
    bool isReplacedHeader (int code, const std::uint8_t* data, std::size_t size)
    {
        return code == JPEG_APP0 && size >= 5 && (std::memcmp (data, "JFIF\0", 5) == 0 || std::memcmp (data, "Adobe", 5) == 0);
    }

    JpegBandEncoder::Status encodeKeptMarkers (PixelRows::Source& rows, const juce::NamedValueSet& properties, float quality,
                                               bool jfifHeader, juce::OutputStream& destStream)
    {
        // The markers point at the payloads the properties hold; one set as text is decoded into
        // a block of its own here (a list, so adding one moves none of the others).
        std::list<juce::MemoryBlock> decoded;
        std::vector<JpegBandEncoder::Marker> markers;

        JpegMarkers::forEach (properties, [&] (const JpegMarkers::Marker& kept)
        {
            // Only application and comment markers may be written here; any other code would
            // break the file's structure.
            if (! ((kept.code >= JPEG_APP0 && kept.code <= JPEG_APP0 + 15) || kept.code == JPEG_COM)
                 || isReplacedHeader (kept.code, kept.data, kept.size))
                return true;

            JpegBandEncoder::Marker marker;
            marker.code = kept.code;
            marker.data = kept.data;
            marker.length = kept.size;

            if (! kept.heldByProperties)
                marker.data = static_cast<const std::uint8_t*> (decoded.emplace_back (kept.data, kept.size).getData());

            markers.push_back (marker);
            return true;
        });

        JpegBandEncoder::Settings settings;
        settings.quality = juce::jlimit (0, 100, juce::roundToInt ((quality < 0.0f ? 0.85f : quality) * 100.0f));
        settings.jfifHeader = jfifHeader;
        settings.dpiX = jfifDensity (properties.getVarPointer ("resX"));
        settings.dpiY = jfifDensity (properties.getVarPointer ("resY"));
        settings.markers = markers.data();
        settings.numMarkers = (int) markers.size();

        return JpegBandEncoder::encode (rows, settings, destStream);
    }

    /** Encodes rows with the kept markers of properties; running out of memory on the way is
        counted (PixelLimits::noteFailedAllocation), so a caller tells it from a stream that
        refused bytes, and fails the write.
    */
    bool encodeWithProperties (PixelRows::Source& rows, const juce::NamedValueSet& properties, float quality,
                               bool jfifHeader, juce::OutputStream& destStream)
    {
        try
        {
            const auto status = encodeKeptMarkers (rows, properties, quality, jfifHeader, destStream);

            if (status == JpegBandEncoder::Status::outOfMemory)
                PixelLimits::noteFailedAllocation();

            return status == JpegBandEncoder::Status::written;
        }
        catch (const std::bad_alloc&)
        {
            PixelLimits::noteFailedAllocation();
            return false;
        }
    }
}

//==============================================================================
juce::String JPEGImageFormat::getFormatName()                      { return "JPEG"; }
bool JPEGImageFormat::usesFileExtension (const juce::File& file)   { return file.hasFileExtension ("jpeg;jpg"); }

bool JPEGImageFormat::canUnderstand (juce::InputStream& input)
{
    std::uint8_t header[24];
    return input.read (header, 24) == 24 && header[0] == 0xff && header[1] == 0xd8 && header[2] == 0xff;
}

bool JPEGImageFormat::readPictureSize (juce::InputStream& input, int& width, int& height, juce::NamedValueSet* properties)
{
    if (properties != nullptr)
        properties->clear();

    const auto total = input.getTotalLength();
    const auto streamBytes = total - input.getPosition();

    if (total < 0 || streamBytes <= 16)
        return false;

    auto state = std::make_unique<JpegReadState> (input, streamBytes);
    state->keepsMarkers = properties != nullptr;

    if (! readJpegHeader (*state))
        return false;

    if (properties != nullptr && ! keepMarkers (*state, *properties))
    {
        PixelLimits::noteFailedAllocation();
        properties->clear();
        return false;
    }

    width = (int) state->cinfo.output_width;
    height = (int) state->cinfo.output_height;
    return true;
}

KwRef<KwImageRgbaBytes> JPEGImageFormat::decodePicture (juce::InputStream& input, juce::NamedValueSet& properties,
                                                        bool* refusedForSize, TruncationRule::RowsRead* rowsRead)
{
    properties.clear();
    bool tooLarge = false;
    TruncationRule::RowsRead rows;
    KwRef<KwImageRgbaBytes> picture;

    if (const auto total = input.getTotalLength(); total >= 0)
    {
        picture = decodeFromStream (input, total - input.getPosition(), properties, tooLarge, rows);
    }
    else
    {
        // A stream that cannot say its length is read into memory first, within a bound.
        juce::MemoryBlock whole;

        if (input.readIntoMemoryBlock (whole, maxUnknownStreamBytes + 1) <= (size_t) maxUnknownStreamBytes)
        {
            juce::MemoryInputStream memory (whole, false);
            picture = decodeFromStream (memory, (std::int64_t) whole.getSize(), properties, tooLarge, rows);
        }
    }

    if (refusedForSize != nullptr)
        *refusedForSize = tooLarge;

    if (rowsRead != nullptr)
        *rowsRead = picture != nullptr ? rows : TruncationRule::RowsRead();

    return picture;
}

juce::Image JPEGImageFormat::decodeImage (juce::InputStream& input)
{
    juce::NamedValueSet properties;
    const auto picture = decodePicture (input, properties);
    return toSoftwareImageWithProperties (picture.get(), false, properties);
}

bool JPEGImageFormat::writePicture (const KwImageRgbaBytes& picture, const juce::NamedValueSet& properties,
                                    juce::OutputStream& destStream)
{
    if (! picture.isValid())
        return false;

    PixelRows::PictureSource rows (picture, false);
    return encodeWithProperties (rows, properties, quality, jfifHeader, destStream);
}

bool JPEGImageFormat::writeRows (PixelRows::Source& rows, const juce::NamedValueSet& properties, juce::OutputStream& destStream)
{
    if (rows.getWidth() <= 0 || rows.getHeight() <= 0)
        return false;

    return encodeWithProperties (rows, properties, quality, jfifHeader, destStream);
}

bool JPEGImageFormat::writeImageToStream (const juce::Image& image, juce::OutputStream& destStream)
{
    if (! image.isValid())
        return false;

    PixelRows::FrameworkImageSource rows (image);
    return encodeWithProperties (rows, *image.getProperties(), quality, jfifHeader, destStream);
}
