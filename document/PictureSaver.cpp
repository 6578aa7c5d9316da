#include "document/PictureSaver.h"

#include "imaging/formats/ExifThumbnail.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/formats/PictureMetadata.h"
#include "imaging/formats/TiffPictureFile.h"
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PngFormat.h"
#include "imaging/pixels/Compositing.h"
#include "imaging/pixels/PixelLimits.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"

namespace PictureSaver
{
Kind kindOf (const juce::String& path)
{
    // The whole extension of the last part: "out.notapng" and "out.motif" are none.
    const auto name = path.fromLastOccurrenceOf ("/", false, false);
    const auto extension = name.containsChar ('.') ? name.fromLastOccurrenceOf (".", false, false) : juce::String();

    if (extension.equalsIgnoreCase ("png"))
        return Kind::png;
    if (extension.equalsIgnoreCase ("tiff") || extension.equalsIgnoreCase ("tif"))
        return Kind::tiff;
    if (extension.equalsIgnoreCase ("jpg") || extension.equalsIgnoreCase ("jpeg"))
        return Kind::jpeg;
    return Kind::none;
}

namespace
{
    /** A count with its thousands grouped ("65,500"), as a line shows it. */
    juce::String grouped (std::int64_t n)
    {
        auto digits = juce::String (n);
        juce::String text;

        for (int i = 0; i < digits.length(); ++i)
        {
            if (i > 0 && (digits.length() - i) % 3 == 0)
                text << ",";

            text << digits.substring (i, i + 1);
        }

        return text;
    }

    // A TIFF's pixels (four bytes each, as the writer stores them) within the cap take at most
    // 1 GiB, far inside what a classic TIFF's 32-bit offsets reach with room for the directories,
    // strip tables and metadata beside them: the cap's check holds for TIFF too.
    static_assert (std::uint64_t (PixelLimits::maxPixels) * 4 <= (std::uint64_t (1) << 32) - (std::uint64_t (256) << 20));
}

juce::String whyKindCannotHold (Kind kind, int width, int height)
{
    if (kind == Kind::none || width <= 0 || height <= 0)
        return {};

    const auto size = "the picture is " + grouped (width) + " x " + grouped (height);

    if (! PixelLimits::isAcceptableSize (width, height))
        return "a picture holds at most " + grouped (PixelLimits::maxPixels) + " pixels, and " + size;

    if (kind == Kind::jpeg && (width > maxJpegSide || height > maxJpegSide))
        return "a JPEG holds at most " + grouped (maxJpegSide) + " pixels a side, and " + size;

    return {};
}

juce::Result checkCanHold (const juce::File& target, int width, int height)
{
    const auto why = whyKindCannotHold (kindOf (target.getFullPathName()), width, height);
    return why.isEmpty() ? juce::Result::ok() : juce::Result::fail ("Cannot write " + target.getFullPathName() + ": " + why);
}

juce::File withExtension (const juce::File& target, const juce::String& fallbackExtension)
{
    if (NativePath::getFileExtension (target).isNotEmpty() || fallbackExtension.isEmpty())
        return target;

    return NativePath::withFileExtension (target, fallbackExtension);
}

juce::File numberedName (const juce::File& target, int n)
{
    if (n <= 0)
        return target;

    const auto ending = " (" + juce::String (n) + ")" + NativePath::getFileExtension (target);
    auto stem = NativePath::getFileNameWithoutExtension (target);

    // The stem gives way, a whole character at a time, until the name fits in the system's
    // bytes (a kept Latin-1 byte is one byte there, though its text takes three).
    const auto endingBytes = NativePath::toBytes (ending).size();

    while (stem.isNotEmpty() && NativePath::toBytes (stem).size() + endingBytes > (size_t) maxNameBytes)
        stem = stem.dropLastCharacters (1);

    return NativePath::child (target.getParentDirectory(), stem + ending);
}

juce::NamedValueSet fileProperties (const Settings& settings)
{
    juce::NamedValueSet properties (settings.properties);
    properties.set ("resX", (double) settings.dpiX);
    properties.set ("resY", (double) settings.dpiY);
    return properties;
}

juce::NamedValueSet fileProperties (const Settings& settings, const KwImageRgbaBytes& picture)
{
    return PictureMetadata::forSavedPicture (fileProperties (settings), picture.getWidth(), picture.getHeight(),
                                             [&picture] { return ExifThumbnail::encode (picture); });
}

namespace
{
    /** Writes the bytes writeContents produces, for target, the way the caller chose (replacing
        or claiming a new name). */
    using Writer = std::function<juce::Result (const juce::File& target,
                                               const std::function<bool (juce::OutputStream&)>& writeContents,
                                               const juce::String& whatFailed)>;

    /** The JPEG write of every save: the default quality, the resolution and kept markers. The
        metadata is settled before the encoder starts. */
    juce::Result writeJpeg (PixelRows::Source& rows, const juce::NamedValueSet& properties, const juce::File& target,
                            const Writer& write)
    {
        return write (target, [&] (juce::OutputStream& out)
        {
            JPEGImageFormat jpeg;
            jpeg.setQuality (-1.0f);
            return jpeg.writeRows (rows, properties, out);
        }, "the picture could not be encoded");
    }

    /** The rows of another source flattened onto white; opaque rows are handed on in place. */
    class RowsOntoWhite final : public PixelRows::Source
    {
    public:
        explicit RowsOntoWhite (PixelRows::Source& sourceToUse) : source (sourceToUse)
        {
            width = source.getWidth();
            height = source.getHeight();
            alpha = false;
        }

        const std::uint8_t* getRow (int y, std::uint8_t* scratch) noexcept override
        {
            const std::uint8_t* row = source.getRow (y, scratch);

            if (row == nullptr)
                return nullptr;

            // An opaque row goes to the encoder as it is.
            if (PixelColour::isOpaqueRow (row, width))
                return row;

            compositeRowOntoColour (row, scratch, width, 0xffffffffu);
            return scratch;
        }

        bool givesMadeRowsToSeveralThreads() const noexcept override { return source.givesMadeRowsToSeveralThreads(); }
        int waitForRows (int endRow) noexcept override                { return source.waitForRows (endRow); }

    private:
        PixelRows::Source& source;
    };

    juce::Result encodeAndWrite (KwImageRgbaBytes& picture, const juce::File& target, const Settings& settings, const Writer& write)
    {
        const auto kind = kindOf (target.getFullPathName());

        if (kind == Kind::none)
            return juce::Result::fail ("Cannot write " + target.getFullPathName()
                                       + ": the name must end in .png, .jpg, .jpeg, .tif or .tiff");

        if (! picture.isValid())
            return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": there is no picture");

        if (const auto fits = checkCanHold (target, picture.getWidth(), picture.getHeight()); fits.failed())
            return fits;

        if (kind == Kind::tiff)
        {
            return write (target, [&] (juce::OutputStream& out)
            {
                return TiffPictureFile::write (picture, settings.dpiX, settings.dpiY, fileProperties (settings, picture), out);
            }, "the picture could not be encoded");
        }

        if (kind == Kind::jpeg)
        {
            // Flattened onto white, every pixel is opaque: the encoder reads the rows in place.
            compositeOntoColour (picture, 0xffffffffu);
            PixelRows::PictureSource rows (picture, false);
            return writeJpeg (rows, fileProperties (settings, picture), target, write);
        }

        auto properties = fileProperties (settings, picture);
        juce::ImagePixelData::Ptr pixelData;
        convertToImageInPlace (picture, pixelData);
        juce::Image image (pixelData);

        if (image.isNull())
            return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": there is no picture");

        *image.getProperties() = std::move (properties);

        return write (target, [&] (juce::OutputStream& out)
        {
            PNGImageFormat png;
            return png.writeImageToStream (image, out);
        }, "the picture could not be encoded");
    }

    /** More names than any folder holds: the series only ends on a file system that answers
        "exists" for every name. */
    constexpr int maxNumberedNames = 1000000;
}

juce::Result save (KwImageRgbaBytes& picture, const juce::File& target, const Settings& settings)
{
    return encodeAndWrite (picture, target, settings, [] (const juce::File& file, const auto& writeContents, const juce::String& whatFailed)
    {
        return AtomicFileWriter::write (file, writeContents, whatFailed);
    });
}

namespace
{
    Writer newFileWriter (const NameSeries& names, const Settings& settings, juce::File& written)
    {
        return [names, folder = settings.folder, lineFor = settings.lineForOutput, &written]
               (const juce::File&, const auto& writeContents, const juce::String& whatFailed)
        {
            return AtomicFileWriter::writeNewFile (names, maxNumberedNames, writeContents, whatFailed, written, folder, lineFor);
        };
    }

    Writer newFileWriter (const juce::File& target, const Settings& settings, juce::File& written)
    {
        return newFileWriter ([target] (int n) { return numberedName (target, n); }, settings, written);
    }
}

juce::Result saveAsNewFile (KwImageRgbaBytes& picture, const juce::File& target, const Settings& settings, juce::File& written)
{
    written = juce::File();

    return encodeAndWrite (picture, target, settings, newFileWriter (target, settings, written));
}

juce::Result saveAsNewFile (KwImageRgbaBytes& picture, const NameSeries& names, const Settings& settings, juce::File& written)
{
    written = juce::File();

    if (names == nullptr)
        return juce::Result::fail ("Cannot write the picture: no name was given");

    return encodeAndWrite (picture, names (0), settings, newFileWriter (names, settings, written));
}

juce::Result saveJpegRowsAsNewFile (PixelRows::Source& rows, const juce::File& target, const Settings& settings,
                                    juce::File& written)
{
    written = juce::File();

    if (kindOf (target.getFullPathName()) != Kind::jpeg)
        return juce::Result::fail ("Cannot write " + target.getFullPathName() + ": the name must end in .jpg or .jpeg");

    if (const auto fits = checkCanHold (target, rows.getWidth(), rows.getHeight()); fits.failed())
        return fits;

    // The rows are still being painted: the Exif block cannot show them yet, so its thumbnail goes.
    RowsOntoWhite flattened (rows);
    const auto properties = PictureMetadata::forSavedPicture (fileProperties (settings), rows.getWidth(), rows.getHeight(), nullptr);
    return writeJpeg (flattened, properties, target, newFileWriter (target, settings, written));
}
}
