/*
 * Reads and writes the container that projects and presets share: a tag, the thumbnail's offset
 * and length, the property pairs, then a JPEG thumbnail. A project is such a container whose pairs
 * also carry the full-size picture and its resolution, so write and writePreset meet in writeFile.
 * Reading chooses among three forms by the first four bytes; the project readers demand a picture,
 * while readSettings takes the properties alone under tighter limits. Each read creates one
 * StoredPictureBudget that the file's pictures draw on together. readSettings assigns its output
 * only on success, but the project readers fill Contents as they go, so after a failure it may be
 * partly filled.
 */
#include "document/ProjectFile.h"

#include "imaging/filters/Resample.h"
#include "imaging/formats/JpegFormat.h"
#include "imaging/pixels/Compositing.h"
#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/pixels/PixelLimits.h"
#include "imaging/stored/ImageCacheFile.h"
#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/StoredNumbers.h"
#include "imaging/stored/StoredPictureBudget.h"
#include "imaging/stored/ZlibStreams.h"
#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
    const char* const pictureKey = "ORIG_IMAGE";
    const char* const widthDpiKey = "doc_WidthDPI";
    const char* const heightDpiKey = "doc_HeightDPI";

    /** Deflate cannot expand data by more than about 1032 to 1: a stored picture claiming more
        pixel bytes than that allows is a lie, refused before anything is allocated. */
    constexpr std::int64_t maxInflateRatio = 1040;

    bool hasTag (const void* data, std::size_t size, const char* tag)
    {
        // The size test must come first, since memcmp would otherwise read past a buffer shorter
        // than the tag.
        return size >= 4 && std::memcmp (data, tag, 4) == 0;
    }

    /** Writes "VER3", the thumbnail offset and length, the pairs and the thumbnail. The pairs
        are laid out in memory first, so the offsets are known before the first byte goes out. */
    bool writeContainer (juce::OutputStream& out, const KwPropertySet& pairs, const KwImageRgbaBytes* composed)
    {
        juce::MemoryOutputStream payload;

        if (! pairs.writeBinaryPairs (payload))
            return false;

        const auto thumbnail = ProjectFile::makeThumbnail (composed);
        // 12 is the header: 4 bytes of tag and two 4-byte integers. With 1000 bytes of pairs the
        // thumbnail starts at 1012.
        const auto thumbnailOffset = (std::int64_t) 12 + (std::int64_t) payload.getDataSize();

        // Offset and length go out as 32-bit integers, so the end of the thumbnail has to fit one
        // as well; beyond that the casts below would lose bits. An empty thumbnail means
        // makeThumbnail failed, and then no container is written at all.
        if (thumbnail.isEmpty() || thumbnailOffset + (std::int64_t) thumbnail.getSize() > std::numeric_limits<std::int32_t>::max())
            return false;

        // writeInt stores the low byte first on every machine, the order in which readSettings
        // takes the pair count. The chain stops at the first write that fails.
        return out.write ("VER3", 4)
            && out.writeInt ((int) thumbnailOffset)
            && out.writeInt ((int) thumbnail.getSize())
            && out.write (payload.getData(), payload.getDataSize())
            && out.write (thumbnail.getData(), thumbnail.getSize());
    }

    juce::Result writeFile (const juce::File& target, const KwPropertySet& pairs, const KwImageRgbaBytes* composed)
    {
        // The folder is made before the write, because the writer's temporary file goes into that
        // same folder. An empty target is turned away here too.
        if (target == juce::File() || ! NativePath::createFolder (target.getParentDirectory()))
            return juce::Result::fail ("The folder of " + target.getFullPathName() + " could not be created");

        return AtomicFileWriter::write (target,
                                        [&] (juce::OutputStream& out) { return writeContainer (out, pairs, composed); },
                                        "the project could not be written");
    }

    /** Checks the size of an "IMAG" block (or a bare zlib stream) at the stream's position
        against the pixel cap and the block's own length (deflate cannot expand data by more
        than about 1032 to 1), before anything is allocated; the position is left where it was. */
    bool blockSizeIsPlausible (juce::MemoryInputStream& in)
    {
        const auto start = in.getPosition();
        std::int64_t available = in.getNumBytesRemaining();

        if (available >= 8 && in.readInt() == ImageCacheFile::blockTag)
            available = std::min ((std::int64_t) juce::jmax (0, in.readInt()), (std::int64_t) in.getNumBytesRemaining());
        else
            in.setPosition (start);

        std::uint8_t header[4] = {};
        // Only the first four bytes are inflated, enough to learn the claimed size without
        // unpacking the pixels.
        ZlibInflater inflater (static_cast<const char*> (in.getData()) + in.getPosition(), (std::size_t) available);
        const bool gotHeader = inflater.read (header, sizeof (header)) == sizeof (header);
        // Back to the start of the block, tag included, because the caller goes on to read the
        // whole block from here.
        in.setPosition (start);

        // Each side is a 16-bit number with the low byte first: 0x90 0x01 gives 400. The cast to
        // int16 makes values from 0x8000 up negative, so the test for at least 1 refuses them and
        // 32767 is the largest side that passes.
        const auto width = (std::int64_t) (std::int16_t) (header[0] | (header[1] << 8));
        const auto height = (std::int64_t) (std::int16_t) (header[2] | (header[3] << 8));

        // Worked for 400 x 400: the pixels take 640,000 bytes, so at least 612 compressed bytes
        // are needed (612 * 1040 + 4096 = 640,576), and 611 are refused. The 4096 leaves room for
        // very small pictures. A header that could not be read fails whatever the zeroed bytes
        // say.
        return gotHeader && width >= 1 && height >= 1
            && PixelLimits::isAcceptableSize (width, height)
            && width * height * 4 <= available * maxInflateRatio + 4096;
    }

    float readDpi (const KwPropertySet& set, const char* key)
    {
        // A resolution that is missing, not finite, zero, negative or a million and more becomes
        // 72 rather than failing the read, so "300" gives 300 and "0" gives 72.
        const auto text = set.getValue (key).trim();

        if (text.isEmpty())
            return 72.0f;

        const auto value = StoredNumbers::toDouble (text);
        return std::isfinite (value) && value > 0.0 && value < 1.0e6 ? (float) value : 72.0f;
    }

    // Reads the pairs of both tagged forms. The stream must already stand at the first byte after
    // the header, which is 12 for "VER3" and 4 for "VER2".
    juce::Result readPayloadForm (juce::MemoryInputStream& in, ProjectFile::Contents& out, const std::shared_ptr<StoredPictureBudget>& budget)
    {
        // The pictures of the layer settings stored in the payload share the file's one budget
        // with the full-size picture.
        out.payload.setPictureBudget (budget);

        if (! out.payload.loadFromBinary (in))
            return juce::Result::fail ("The project file is damaged or incomplete");

        // The picture's value is looked up under the picture key with "_data" appended, not under
        // the bare key.
        const auto text = out.payload.getValue (juce::String (pictureKey) + "_data");

        if (text.isEmpty())
            return juce::Result::fail ("The project file holds no picture");

        // The full-size picture is decoded last, with what the pictures in the payload have left
        // of the budget.
        auto picture = ImagePropertyPayload::decodeRgba (text, *budget);

        if (picture == nullptr || picture->getWidth() < 1 || picture->getHeight() < 1)
            return juce::Result::fail ("The project's picture is damaged or too large");

        out.picture = picture;
        out.hasResolution = true;
        out.dpiX = readDpi (out.payload, widthDpiKey);
        out.dpiY = readDpi (out.payload, heightDpiKey);
        return juce::Result::ok();
    }

    // Reads the form without a known tag: four leading bytes, a plist ended by a 0 byte, then the
    // picture block. Any other kind of file lands here too, so the early failures say that it is
    // not a project.
    juce::Result readUntagged (juce::MemoryInputStream& in, ProjectFile::Contents& out, const std::shared_ptr<StoredPictureBudget>& budget)
    {
        out.form = ProjectFile::Form::untagged;

        if (in.getTotalLength() < 4)
            return juce::Result::fail ("The file is not a project");

        // The first four bytes are skipped without being looked at.
        in.setPosition (4);
        const auto* bytes = static_cast<const char*> (in.getData());
        const auto start = (std::size_t) in.getPosition();
        const auto total = in.getDataSize();
        // The search is bounded by the data's end, so a missing 0 byte gives null instead of
        // running on. A file of exactly four bytes searches nothing and is refused the same way.
        const auto* end = static_cast<const char*> (std::memchr (bytes + start, 0, total - start));

        if (end == nullptr)
            return juce::Result::fail ("The file is not a project");

        // Parsed from the bytes as they are: the reader refuses text that is not UTF-8.
        const auto plist = XmlText::readPlist (bytes + start, (std::size_t) (end - (bytes + start)));
        if (! plist.has_value() || ! out.payload.loadFromPlist (*plist, budget))
            return juce::Result::fail ("The file is not a project");

        // The + 1 steps over the 0 byte: a plist of 100 bytes fills positions 4 to 103, its 0 byte
        // is at 104 and the picture begins at 105.
        in.setPosition ((std::int64_t) (end - bytes) + 1);

        // Must come before readFromStream, so that a false size is refused before the picture is
        // decoded.
        if (! blockSizeIsPlausible (in))
            return juce::Result::fail ("The project's picture is damaged or too large");

        auto picture = readFromStream (in);

        // This picture does not come through ImagePropertyPayload, so its bytes are charged to the
        // budget here by hand, after decoding. If the plist's pictures have used up too much, the
        // file is refused even though the picture itself was readable.
        if (picture == nullptr || picture->getWidth() < 1 || picture->getHeight() < 1
            || ! budget->take (picture->getByteCount()))
            return juce::Result::fail ("The project's picture is damaged or too large");

        out.picture = picture;
        // This form gives no resolution; callers have to look at hasResolution before they use
        // dpiX and dpiY.
        out.hasResolution = false;
        return juce::Result::ok();
    }
}

//==============================================================================
juce::Result ProjectFile::write (const juce::File& target, const KwPropertySet& stackState,
                                 const KwImageRgbaBytes& fullSize, double dpiX, double dpiY,
                                 const KwImageRgbaBytes* composed)
{
    if (fullSize.getWidth() < 1 || fullSize.getHeight() < 1)
        return juce::Result::fail ("There is no picture to save in the project");

    // Checked ahead of the encoding so that the user gets the limit in words instead of the
    // general message below.
    if (fullSize.getWidth() > ImagePropertyPayload::maxStoredSide || fullSize.getHeight() > ImagePropertyPayload::maxStoredSide)
        return juce::Result::fail ("The picture is too large to be saved as a project: projects hold pictures of at most "
                                   + juce::String (ImagePropertyPayload::maxStoredSide) + " pixels a side");

    // The picture and the resolution are added to a local set, as stackState is the caller's and
    // const.
    KwPropertySet pairs (stackState);

    if (! ImagePropertyPayload::write (pairs, pictureKey, fullSize, false))
        return juce::Result::fail ("The picture could not be stored in the project");

    pairs.setValue (widthDpiKey, KwPropertySet::formatDouble (dpiX));
    pairs.setValue (heightDpiKey, KwPropertySet::formatDouble (dpiY));

    return writeFile (target, pairs, composed);
}

juce::Result ProjectFile::writePreset (const juce::File& target, const KwPropertySet& settings,
                                       const KwImageRgbaBytes* composed)
{
    // No picture or resolution is added here, so unless the settings bring a picture of their own,
    // read refuses such a file and readSettingsFile is the way to load it.
    return writeFile (target, settings, composed);
}

juce::Result ProjectFile::read (const juce::File& file, Contents& out)
{
    juce::MemoryBlock bytes;
    const auto status = RegularFile::read (file, maxFileBytes, bytes);

    if (status != RegularFile::Status::ok)
        return juce::Result::fail ("The project " + file.getFullPathName() + " " + RegularFile::describe (status));

    return readFromMemory (bytes.getData(), bytes.getSize(), out);
}

juce::Result ProjectFile::readFromMemory (const void* data, std::size_t size, Contents& out)
{
    if (data == nullptr || size == 0)
        return juce::Result::fail ("The project file is empty");

    // false makes the stream use the caller's memory without copying it, so data has to stay valid
    // until this function returns.
    juce::MemoryInputStream in (data, size, false);
    const auto budget = std::make_shared<StoredPictureBudget>();   // one for all the file's pictures

    if (hasTag (data, size, "VER3"))
    {
        out.form = Form::ver3;

        if (size < 12)
            return juce::Result::fail ("The project file is damaged or incomplete");

        // The thumbnail's offset and length are passed over unread: the pairs follow the header
        // directly and carry what is needed to load the project.
        in.setPosition (12);
        return readPayloadForm (in, out, budget);
    }

    if (hasTag (data, size, "VER2"))
    {
        out.form = Form::ver2;
        in.setPosition (4);
        return readPayloadForm (in, out, budget);
    }

    return readUntagged (in, out, budget);
}

//==============================================================================
bool ProjectFile::readSettings (const void* data, std::size_t size, KwPropertySet& out, bool* tooLarge)
{
    // Takes the answer when the caller passes no tooLarge, so the code below can write through the
    // pointer without testing it each time.
    bool refused = false;

    if (tooLarge == nullptr)
        tooLarge = &refused;

    *tooLarge = false;

    if (data == nullptr || size == 0)
        return false;

    if (size > (std::size_t) maxSettingsFileBytes)
    {
        *tooLarge = true;
        return false;
    }

    // A preset's pictures are held to what an effect layer's settings can need.
    const auto budget = std::make_shared<StoredPictureBudget> (StoredPictureBudget::presetBytes);
    KwPropertySet set;
    set.setPictureBudget (budget);
    juce::MemoryInputStream in (data, size, false);
    bool whole = false;

    if (hasTag (data, size, "VER3") || hasTag (data, size, "VER2"))
    {
        // The pair count stands right behind the header, so it can be read only when four more
        // bytes are there: from 16 bytes on for "VER3", from 8 for "VER2". Looking at it now
        // refuses an oversized preset before any pair is loaded.
        const auto offset = hasTag (data, size, "VER3") ? 12 : 4;

        if ((std::int64_t) size < offset)
            return false;

        // The stored count says how many pairs follow.
        if ((std::int64_t) size >= offset + 4
             && (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + offset) > maxSettingsPairs)
        {
            *tooLarge = true;
            return false;
        }

        in.setPosition (offset);
        whole = set.loadFromBinary (in);
    }
    else
    {
        // Parsed from the bytes as they are: a copy of them as text would double what a large
        // preset costs. The document ends at the first 0 byte, as text would.
        const auto plist = XmlText::readPlist (data, size, (std::size_t) maxSettingsPairs, tooLarge);
        whole = plist.has_value() && set.loadFromPlist (*plist, budget);
    }

    // A preset that parses but holds no pairs counts as a failure. The caller's set is assigned
    // only past this point, so a failed load leaves its former settings as they were.
    if (! whole || set.size() == 0)
        return false;

    out = set;
    return true;
}

bool ProjectFile::readSettingsFile (const juce::File& file, KwPropertySet& out, bool* tooLarge)
{
    juce::MemoryBlock bytes;
    const auto status = RegularFile::read (file, maxSettingsFileBytes, bytes);

    // Set here for the case where the file could not be read: the && below then skips
    // readSettings, which would otherwise give the answer itself.
    if (tooLarge != nullptr)
        *tooLarge = status == RegularFile::Status::tooLarge;

    return status == RegularFile::Status::ok && readSettings (bytes.getData(), bytes.getSize(), out, tooLarge);
}

//==============================================================================
juce::MemoryBlock ProjectFile::makeThumbnail (const KwImageRgbaBytes* composed)
{
    // grey becomes the finished thumbnail and scaled receives the reduced picture. Without a
    // painted picture nothing is laid over grey, and the thumbnail stays plain.
    auto grey = KwImageRgbaBytes::create (thumbnailSide, thumbnailSide);
    auto scaled = KwImageRgbaBytes::create (thumbnailSide, thumbnailSide);

    if (grey == nullptr || scaled == nullptr)
        return {};

    grey->fill (PixelColour::pack (255, 127, 127, 127));
    scaled->fill (PixelColour::pack (255, 0, 0, 0));

    if (composed != nullptr && composed->getWidth() > 0 && composed->getHeight() > 0)
    {
        // The rectangles run to the last pixel's coordinate rather than to the size: an 800 x 600
        // picture gives 799 x 599. The thumbnail's rectangle below is built in the same way, and
        // the two must stay consistent.
        const KwFloatRect source (0.0f, 0.0f, (float) (composed->getWidth() - 1), (float) (composed->getHeight() - 1));
        KwFloatRect dest (source);
        dest.coverAspect (KwFloatRect (0.0f, 0.0f, (float) (thumbnailSide - 1), (float) (thumbnailSide - 1)));
        resampleRect (*scaled, *composed, source, dest, ResampleType::areaAverage);
        compositeOver (*grey, *scaled);
    }

    juce::MemoryOutputStream out;
    JPEGImageFormat jpeg;
    jpeg.setQuality (-1.0f);

    // An empty block is the only sign of failure, and writeContainer answers it by writing
    // nothing.
    if (! jpeg.writePicture (*grey, {}, out))
        return {};

    return out.getMemoryBlock();
}

juce::File ProjectFile::withProjectExtension (const juce::File& chosen)
{
    return NativePath::withFileExtension (chosen, extension);
}
