/*
 * Holds the file rules behind the preset strip: safe folder names, natural file order, listing and
 * deletion, the favourites text, and finding, decoding and cropping a preset's picture. The
 * functions share no state, so pictures can be loaded on a worker thread. loadThumbnail tries a
 * thumbnail file of the same name first and falls back to the JPEG inside the preset file;
 * tilePicture cuts a picture down to the square a tile shows. parseFavourites reads back the text
 * formatFavourites writes.
 */
#include "panels/PresetThumbnailFiles.h"

#include "imaging/filters/RowBoxReducer.h"
#include "imaging/formats/JpegReducedDecode.h"
#include "imaging/formats/ReducedDecode.h"
#include "platform/AppFolders.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

juce::String PresetThumbnailFiles::bareName (const juce::String& name)
{
    // Separators are removed, not replaced, so "a/b" becomes the single name "ab".
    auto bare = juce::File::createLegalFileName (name.removeCharacters ("/\\")).trim();

    // Dots and the blanks behind them go one round at a time: ". .x" ends as "x", and ".." ends
    // empty, so the name can never mean the parent folder.
    while (bare.startsWithChar ('.'))
        bare = bare.substring (1).trimStart();

    return bare;
}

juce::File PresetThumbnailFiles::getApplicationFolder (const juce::String& appName)
{
    const auto bare = bareName (appName);
    return NativePath::child (AppFolders::getUserDataFolder(), bare);
}

int PresetThumbnailFiles::compareNatural (const juce::String& first, const juce::String& second)
{
    const auto a = first.toLowerCase();
    const auto b = second.toLowerCase();
    auto p = a.getCharPointer();
    auto q = b.getCharPointer();

    for (;;)
    {
        // The name that ends first sorts first: "a" against "ab" gives 0 - 1 = -1, and two names
        // ending together give 0.
        if (p.isEmpty() || q.isEmpty())
            return (p.isEmpty() ? 0 : 1) - (q.isEmpty() ? 0 : 1);

        const auto c = *p;
        const auto d = *q;
        const bool cDigit = juce::CharacterFunctions::isDigit (c);
        const bool dDigit = juce::CharacterFunctions::isDigit (d);

        if (cDigit && dDigit)
        {
            // Values compare without leading zeros, so arbitrarily long runs never overflow.
            auto skipZeros = [] (juce::String::CharPointerType& s) { while (*s == '0') ++s; };
            skipZeros (p);
            skipZeros (q);
            auto pEnd = p, qEnd = q;

            while (juce::CharacterFunctions::isDigit (*pEnd)) ++pEnd;
            while (juce::CharacterFunctions::isDigit (*qEnd)) ++qEnd;

            const auto pLength = (int) (pEnd.getAddress() - p.getAddress());
            const auto qLength = (int) (qEnd.getAddress() - q.getAddress());

            // With leading zeros gone, the longer run is the larger number: "img007" against
            // "img10" compares "7" with "10", so 1 digit against 2 gives -1.
            if (pLength != qLength)
                return pLength < qLength ? -1 : 1;

            for (; p != pEnd; ++p, ++q)
                if (*p != *q)
                    return *p < *q ? -1 : 1;

            // Both pointers already stand behind the equal runs, so the increments at the end of
            // the loop must be skipped or a character of each name would go uncompared.
            continue;
        }

        // A digit wins whatever the character codes say: "a1" sorts before "a-", although "-" has
        // the lower code.
        if (cDigit != dDigit)
            return cDigit ? -1 : 1;

        if (c != d)
            return c < d ? -1 : 1;

        ++p;
        ++q;
    }
}

void PresetThumbnailFiles::sortNatural (juce::Array<juce::File>& files)
{
    // Names such as "a01" and "a1", or names differing only in case, compare equal; the stable
    // sort keeps them in their incoming order.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& x, const juce::File& y)
    {
        return compareNatural (x.getFileName(), y.getFileName()) < 0;
    });
}

juce::Array<juce::File> PresetThumbnailFiles::listFiles (const juce::File& folder, const juce::String& pattern)
{
    return FolderListing::list (folder, juce::File::findFiles, pattern);
}

bool PresetThumbnailFiles::deleteFile (const juce::File& file)
{
    return ! NativePath::isFolder (file) && NativePath::removeFile (file);
}

juce::StringArray PresetThumbnailFiles::parseFavourites (const juce::String& stored)
{
    juce::StringArray names;
    auto text = stored.trim();

    // Each round takes the piece before the first ";" and drops it from text: "A;b;a;;c" gives A
    // and b, as "a" repeats A, the empty piece is skipped and "c" has no ";" behind it.
    for (int end = text.indexOfChar (';'); end >= 0; end = text.indexOfChar (';'))
    {
        const auto name = text.substring (0, end);
        text = text.substring (end + 1);

        if (name.isNotEmpty() && ! names.contains (name, true))
            names.add (name);
    }

    return names;
}

juce::String PresetThumbnailFiles::formatFavourites (const juce::StringArray& favourites)
{
    juce::String text;

    for (const auto& name : favourites)
        text << name << ";";

    return text;
}

namespace
{
    /** The thumbnail file's picture by its content, at a reduced size. */
    PresetThumbnailFiles::Thumbnail readThumbnailFile (const juce::File& file, const std::atomic<bool>* stop)
    {
        RegularFile::Status status;
        const auto stream = RegularFile::open (file, PresetThumbnailFiles::maxThumbnailFileBytes, status);

        if (stream == nullptr)
            return {};

        const auto reduced = ReducedDecode::decode (*stream, PresetThumbnailFiles::maxThumbnailEdge, stop,
                                                    PresetThumbnailFiles::maxThumbnailSourcePixels);
        return { reduced.picture, reduced.hasAlpha };
    }
}

PresetThumbnailFiles::Thumbnail PresetThumbnailFiles::loadThumbnail (const juce::File& presetFile, const juce::Array<juce::File>& thumbnailFiles,
                                                                     const std::atomic<bool>* stop)
{
    const auto name = presetFile.getFileNameWithoutExtension();

    for (const auto& thumbnail : thumbnailFiles)
    {
        if (thumbnail.getFileNameWithoutExtension() == name)
        {
            auto picture = readThumbnailFile (thumbnail, stop);

            if (picture.picture != nullptr)
                return picture;

            // Only the first file of that name is tried; when it gives no picture, the search ends
            // and the preset file itself is read.
            break;
        }
    }

    RegularFile::Status status;
    const auto stream = RegularFile::open (presetFile, maxPresetFileBytes, status);

    // Eight bytes are the least that hold the four-byte tag and the 32-bit offset behind it.
    if (stream == nullptr || stream->getTotalLength() < 8)
        return {};

    auto& in = *stream;
    const auto length = in.getTotalLength();

    char tag[4] {};

    if (in.read (tag, 4) != 4 || std::memcmp (tag, "VER3", 4) != 0)
        return {};

    // A negative offset becomes 0, where the tag fails the JPEG check below; one past the end
    // becomes length, where no three bytes can be read.
    const auto offset = juce::jlimit ((juce::int64) 0, length, (juce::int64) in.readInt());

    // Only a JPEG is taken from a preset container, read where it lies in the file.
    std::uint8_t head[3] {};

    if (! in.setPosition (offset) || in.read (head, 3) != 3 || head[0] != 0xff || head[1] != 0xd8 || head[2] != 0xff)
        return {};

    // The final false leaves ownership with stream above, which would otherwise be deleted twice.
    // The region starts at the JPEG's first byte, so the three bytes just checked are read again
    // by the decoder.
    juce::SubregionStream picture (&in, offset, length - offset, false);
    return { JpegReducedDecode::decode (picture, maxThumbnailEdge, stop), false };
}

KwRef<KwImageRgbaBytes> PresetThumbnailFiles::tilePicture (const KwRef<KwImageRgbaBytes>& picture, int edge)
{
    if (picture == nullptr || ! picture->isValid())
        return {};

    const int width = picture->getWidth(), height = picture->getHeight();
    const int side = juce::jmin (width, height);

    // The kept picture is the same shared object, uncropped, so callers may get one that is not
    // square.
    if (edge <= 0 || side <= edge)
        return picture;

    auto tile = KwImageRgbaBytes::create (edge, edge);

    if (tile == nullptr)
        return {};

    // The tile draws the picture centred, its shorter side filling the tile.
    const int left = (width - side) / 2, top = (height - side) / 2;
    RowBoxReducer reducer (side, side, *tile);

    // For a 600 x 400 picture side is 400, left 100 and top 0: rows 0 to 399 are fed, each
    // starting 400 bytes in, at four bytes a pixel.
    for (int y = top; y < top + side; ++y)
        reducer.addRow (picture->getRowPointer (y) + (std::size_t) left * 4);

    return tile;
}
