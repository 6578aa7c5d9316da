/*
 * Checks the exchange of a picture with a host through a binary file: the host's record and pixel
 * block are read into a picture and a selection plane, a block is built back from them, and that
 * block is written to the image file before a small done file appears. The helpers write host
 * files from a spec, so a test states only the fields it cares about. Several tests go from
 * writeHostFile through readBack to buildWriteBackBlock and compare bytes; others feed damaged
 * counts through in-memory streams or check the files a write-back leaves.
 */
#include "document/HostImageExchange.h"
#include "platform/NativePath.h"

#include "support/RawNames.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

using namespace HostImageExchange;

namespace
{
    /** What a host plug-in writes into ".QuorImg.dat". */
    constexpr int unset = std::numeric_limits<int>::min();

    // Describes one host file, by default a 3 x 2 picture of mode 3 with planes 0 to 2, placed at
    // (10, 20). The smallest int marks a field as unset, since 0 and small negative numbers are
    // values the refusal tests must be able to write.
    struct HostFileSpec
    {
        juce::String category { "Classic" };
        std::vector<std::uint8_t> state;
        int high = 2, low = 0, left = 10, top = 20, width = 3, height = 2, mode = 3;
        int rowBytes = unset;   // unset: width x bytes per pixel + 3 bytes of padding
        int maskPresent = 0, maskRowBytes = 0;
        int maskWidth = unset, maskHeight = unset;   // unset: the picture's
        std::vector<std::uint8_t> pixels, mask;
        int pixelCountOverride = unset;   // unset: the true count
    };

    // Asks the record type itself for the pixel size, so the helpers lay rows out by the same rule
    // as the code under test. The default spec gives 3.
    std::int32_t bytesPerPixel (const HostFileSpec& s)
    {
        HostRecord r;
        r.mode = s.mode; r.highPlane = s.high; r.lowPlane = s.low;
        return r.getBytesPerPixel();
    }

    // Writes the fields in the order the reader takes them: category, state, fourteen integers,
    // pixel block, mask block. The spec is passed by value, so a row length filled in here does
    // not reach the caller, which has to work out the same number when it builds the pixels.
    juce::File writeHostFile (const juce::File& file, HostFileSpec s)
    {
        if (s.rowBytes == unset)
            s.rowBytes = s.width * bytesPerPixel (s) + 3;

        HostExchangeFile out (file, "w+b");
        EXPECT_TRUE (out.writeString (s.category));
        out.writeBlock (s.state.data(), s.state.size());
        // The picture's rectangle goes out as edges, not sizes: left 10 and width 3 give a right
        // edge of 13, top 20 and height 2 a bottom edge of 22. The mask's rectangle starts at 0,
        // 0, so its width and height are its far edges.
        for (int v : { s.high, s.low, s.left, s.top, s.left + s.width, s.top + s.height, s.mode, s.rowBytes,
                       s.maskPresent, 0, 0, s.maskWidth == unset ? s.width : s.maskWidth,
                       s.maskHeight == unset ? s.height : s.maskHeight, s.maskRowBytes })
            out.writeInt (v);

        if (s.pixelCountOverride != unset)
        {
            // The count is written by hand so that it can disagree with the bytes behind it;
            // writeBlock below writes the true one.
            out.writeInt (s.pixelCountOverride);
            out.writeBytes (s.pixels.data(), s.pixels.size());
        }
        else
            out.writeBlock (s.pixels.data(), s.pixels.size());

        out.writeBlock (s.mask.data(), s.mask.size());
        EXPECT_TRUE (out.close());
        return file;
    }

    // Fills the pixels with bytes that differ between neighbours, so a swapped plane or row shows.
    // Byte k of row i is 17i + 29k + 3 modulo 256: the first byte of pixel (1, 1) with three
    // planes is 17 + 87 + 3 = 107. Padding stays 0, which lets a whole block be compared after a
    // write-back.
    std::vector<std::uint8_t> patternedBlock (const HostFileSpec& s, int rowBytes)
    {
        std::vector<std::uint8_t> block (static_cast<size_t> (rowBytes * s.height), 0);
        const int bpp = bytesPerPixel (s);
        for (int i = 0; i < s.height; ++i)
            for (int k = 0; k < s.width * bpp; ++k)
                block[static_cast<size_t> (i * rowBytes + k)] = static_cast<std::uint8_t> (17 * i + 29 * k + 3);
        return block;
    }

    bool readBack (const juce::File& file, HostPicture& out)
    {
        HostExchangeFile in (file, "r+b");
        return in.isOpen() && readImage (in, out);
    }
}

TEST (HostImageExchange, ReadsEachModeAndWritesItBackUnchanged)
{
    TestFiles::ScratchFolder scratch;

    struct Case { int mode, planes; };
    // Planes run from 0 to high, so the case of five planes sets high to 4: three colours, alpha
    // and the selection mask.
    for (auto c : { Case { 1, 1 }, Case { 1, 2 }, Case { 3, 3 }, Case { 3, 4 }, Case { 3, 5 } })
    {
        HostFileSpec s;
        s.mode = c.mode; s.high = c.planes - 1;
        const int rowBytes = s.width * bytesPerPixel (s) + 3;
        s.pixels = patternedBlock (s, rowBytes);

        HostPicture pic;
        ASSERT_TRUE (readBack (writeHostFile (scratch.getChildFile ("img"), s), pic)) << c.mode << "/" << c.planes;
        ASSERT_EQ (pic.picture->getWidth(), 3);
        ASSERT_EQ (pic.picture->getHeight(), 2);
        EXPECT_EQ (pic.header.categoryName, "Classic");
        EXPECT_EQ (pic.record.left, 10);

        if (c.mode == 1)
        {
            // grey planes write back as (R + G + B) / 3 of R = G = B: the same byte
            const auto block = buildWriteBackBlock (pic.record, *pic.picture, pic.selection.get());
            EXPECT_EQ (block, s.pixels);
        }
        else
        {
            const auto block = buildWriteBackBlock (pic.record, *pic.picture, pic.selection.get());
            EXPECT_EQ (block, s.pixels) << "planes " << c.planes;   // padding comes back as zeros
        }

        // Picture pixels are four bytes with alpha first, so column 1 starts at byte 4 and p[1] is
        // its first colour.
        const std::uint8_t* p = pic.picture->getRowPointer (1) + 4;   // pixel (1, 1)
        const std::uint8_t* src = s.pixels.data() + rowBytes + bytesPerPixel (s);
        if (c.mode == 3)
        {
            EXPECT_EQ (p[1], src[0]);
            EXPECT_EQ (p[0], c.planes >= 4 ? src[3] : 255);
            // The selection is the host's fifth plane turned over: byte 9 of row 1 is 281 modulo
            // 256 = 25, giving 230. With no fifth plane it is 0, which means selected.
            EXPECT_EQ (pic.selection->getRowPointer (1)[1], c.planes == 5 ? 255 - src[4] : 0);
        }
    }
}

TEST (HostImageExchange, SixteenBitSamplesScaleBothWays)
{
    TestFiles::ScratchFolder scratch;

    // RGB 16-bit: white (32768) reads as 255 and writes back as 32768; 0 stays 0.
    HostFileSpec s;
    s.mode = 11; s.high = 2; s.width = 2; s.height = 1; s.rowBytes = 12;
    // Samples are little-endian, so the bytes 0x00, 0x80 are 0x8000 = 32768, the host's white. The
    // last two bytes make 65535, beyond that range.
    s.pixels = { 0x00, 0x80, 0x00, 0x80, 0x00, 0x80,   0, 0, 0, 0, 0xff, 0xff };
    HostPicture pic;
    ASSERT_TRUE (readBack (writeHostFile (scratch.getChildFile ("a"), s), pic));
    const auto* p = pic.picture->getRowPointer (0);
    EXPECT_EQ (p[0], 255); EXPECT_EQ (p[1], 255); EXPECT_EQ (p[2], 255); EXPECT_EQ (p[3], 255);
    EXPECT_EQ (p[7], 255) << "a sample above 32768 is clamped, not wrapped";
    const auto block = buildWriteBackBlock (pic.record, *pic.picture, nullptr);
    ASSERT_EQ (block.size(), 12u);
    EXPECT_EQ (block[0], 0x00); EXPECT_EQ (block[1], 0x80);

    // Grey 16-bit: 32768 reads as 255 and 255 writes back as 255 x 128 = 32640.
    HostFileSpec g;
    g.mode = 10; g.high = 0; g.width = 1; g.height = 1; g.rowBytes = 2;
    g.pixels = { 0x00, 0x80 };
    HostPicture grey;
    ASSERT_TRUE (readBack (writeHostFile (scratch.getChildFile ("b"), g), grey));
    EXPECT_EQ (grey.picture->getRowPointer (0)[1], 255);
    const auto back = buildWriteBackBlock (grey.record, *grey.picture, nullptr);
    ASSERT_EQ (back.size(), 2u);
    EXPECT_EQ (back[0] | (back[1] << 8), 32640);
}

TEST (HostImageExchange, SelectionMaskBlockIsInverted)
{
    TestFiles::ScratchFolder scratch;
    HostFileSpec s;
    s.width = 2; s.height = 2;
    s.pixels = patternedBlock (s, 9);
    s.maskPresent = 1; s.maskRowBytes = 3;
    // Rows of three bytes for a width of two: the 9 at the end of each is padding and must not
    // show up. The host's 0 becomes 255 and its 10 becomes 245; in the plane read here, 255 means
    // left out.
    s.mask = { 0, 255, 9, 10, 20, 9 };
    HostPicture pic;
    ASSERT_TRUE (readBack (writeHostFile (scratch.getChildFile ("m"), s), pic));
    EXPECT_EQ (pic.selection->getRowPointer (0)[0], 255);
    EXPECT_EQ (pic.selection->getRowPointer (0)[1], 0);
    EXPECT_EQ (pic.selection->getRowPointer (1)[0], 245);
    EXPECT_EQ (pic.selection->getRowPointer (1)[1], 235);
}

TEST (HostImageExchange, UnknownModeReadsTransparentBlackAndWritesTheHostsOwnBytesBack)
{
    TestFiles::ScratchFolder scratch;
    HostFileSpec s;
    s.mode = 7; s.rowBytes = 12;   // three planes of a mode the exchange does not convert
    // Filled with a value other than 0, so the transparent black checked below cannot have come
    // from the host's bytes.
    s.pixels.assign (24, 0xee);
    HostPicture pic;
    ASSERT_TRUE (readBack (writeHostFile (scratch.getChildFile ("u"), s), pic));
    EXPECT_EQ (pic.picture->getPixel (1, 1), 0u);
    EXPECT_EQ (buildWriteBackBlock (pic.record, *pic.picture, nullptr), s.pixels) << "the host's picture is not lost";
}

TEST (HostImageExchange, PixelsLeftOutOfTheSelectionKeepTheHostsExactSamples)
{
    TestFiles::ScratchFolder scratch;

    // RGB 16-bit, two pixels: the first left out of the selection, the second selected. Samples
    // that are no multiple of 128 would not survive an 8-bit round trip.
    HostFileSpec s;
    s.mode = 11; s.high = 2; s.width = 2; s.height = 1; s.rowBytes = 14;
    // Both pixels hold the same six bytes, so only the selection can make them differ afterwards.
    // The first sample is 0x3039 = 12345, which lies between 96 x 128 and 97 x 128. Two bytes of
    // padding bring the row from 12 to 14.
    s.pixels = { 0x39, 0x30, 0x01, 0x10, 0x77, 0x7f,   0x39, 0x30, 0x01, 0x10, 0x77, 0x7f,   0xab, 0xcd };
    s.maskPresent = 1; s.maskRowBytes = 2;
    s.mask = { 0, 255 };
    HostPicture pic;
    ASSERT_TRUE (readBack (writeHostFile (scratch.getChildFile ("m"), s), pic));

    const auto block = buildWriteBackBlock (pic.record, *pic.picture, pic.selection.get());
    ASSERT_EQ (block.size(), 14u);
    EXPECT_TRUE (std::equal (block.begin(), block.begin() + 6, s.pixels.begin())) << "left out: as the host sent it";
    EXPECT_FALSE (std::equal (block.begin() + 6, block.begin() + 12, s.pixels.begin() + 6)) << "selected: painted, scaled";
    EXPECT_EQ (block[12], 0xab) << "row padding keeps the host's bytes";
    EXPECT_EQ (block[13], 0xcd);
}

TEST (HostImageExchange, RefusesSizesThatDoNotFitTheirBlocks)
{
    TestFiles::ScratchFolder scratch;

    // A sound starting point: 3 x 2 pixels of 3 bytes in rows of 12, so 24 bytes in all. Each case
    // below spoils a fresh copy.
    auto good = [] { HostFileSpec s; s.pixels = patternedBlock (s, 12); s.rowBytes = 12; return s; };

    struct Bad { const char* what; std::function<void (HostFileSpec&)> spoil; };
    // The spoilers run after the pixels are made, so the block keeps its 24 bytes unless a case
    // resizes it; a row length of 8 fails because 3 x 3 = 9 bytes are needed. A mask 4 wide with
    // rows of 4 fits its 8 bytes exactly, so it is refused only for being wider than the picture.
    const std::vector<Bad> cases {
        { "zero width",            [] (HostFileSpec& s) { s.width = 0; } },
        { "negative height",       [] (HostFileSpec& s) { s.height = -2; } },
        { "row shorter than pixels", [] (HostFileSpec& s) { s.rowBytes = 8; } },
        { "negative row bytes",    [] (HostFileSpec& s) { s.rowBytes = -12; } },
        { "block short of rows",   [] (HostFileSpec& s) { s.pixels.resize (20); } },
        { "pixel count past end",  [] (HostFileSpec& s) { s.pixelCountOverride = 1 << 30; } },
        { "negative pixel count",  [] (HostFileSpec& s) { s.pixelCountOverride = -5; } },
        { "mask rows too short",   [] (HostFileSpec& s) { s.maskPresent = 1; s.maskRowBytes = 3; s.mask.assign (5, 0); } },
        { "mask row bytes < width",[] (HostFileSpec& s) { s.maskPresent = 1; s.maskRowBytes = 1; s.mask.assign (6, 0); } },
        { "huge width",            [] (HostFileSpec& s) { s.width = 30000; s.height = 30000; } },
        { "row bytes past block",  [] (HostFileSpec& s) { s.height = 1; s.rowBytes = 1 << 30; s.pixels.resize (12); } },
        { "unknown mode, rows past block", [] (HostFileSpec& s) { s.mode = 7; s.height = 3000; s.rowBytes = 500000; } },
        { "unknown mode, no bytes a row", [] (HostFileSpec& s) { s.mode = 7; s.width = 16000; s.height = 16000; s.rowBytes = 0; } },
        { "unknown mode, row bytes < width x planes", [] (HostFileSpec& s) { s.mode = 7; s.rowBytes = 8; s.pixels.resize (16); } },
        { "planes upside down",    [] (HostFileSpec& s) { s.high = -1; } },
        { "a negative first plane", [] (HostFileSpec& s) { s.low = -1; } },
        { "too many planes",       [] (HostFileSpec& s) { s.mode = 7; s.high = 999; } },
        { "block longer than its rows", [] (HostFileSpec& s) { s.pixels.resize (s.pixels.size() + 100); } },
        { "mask wider than the picture",  [] (HostFileSpec& s) { s.maskPresent = 1; s.maskRowBytes = 4; s.mask.assign (8, 0); s.maskWidth = 4; } },
        { "mask higher than the picture", [] (HostFileSpec& s) { s.maskPresent = 1; s.maskRowBytes = 4; s.mask.assign (8, 0); s.maskHeight = 3; } },
        { "negative mask rectangle",      [] (HostFileSpec& s) { s.maskPresent = 1; s.maskRowBytes = 4; s.mask.assign (8, 0); s.maskWidth = -1; } },
        { "mask block longer than its rows", [] (HostFileSpec& s) { s.maskPresent = 1; s.maskRowBytes = 4; s.mask.assign (9, 0); } },
    };

    for (const auto& c : cases)
    {
        auto s = good();
        c.spoil (s);
        HostPicture pic;
        EXPECT_FALSE (readBack (writeHostFile (scratch.getChildFile ("bad"), s), pic)) << c.what;
        EXPECT_EQ (pic.picture, nullptr) << c.what;
    }

    // every truncation of a good file fails cleanly
    const auto file = writeHostFile (scratch.getChildFile ("whole"), good());
    juce::MemoryBlock whole;
    ASSERT_TRUE (file.loadFileAsData (whole));
    // Stops one byte short of the whole file, which would be read successfully. The file ends with
    // the count of the empty mask block, so even a cut there has to fail.
    for (size_t n = 0; n < whole.getSize(); ++n)
    {
        // For n == 0 a null stream is passed, because fmemopen may refuse a size of 0; readImage
        // then has to return false on a file that is not open.
        HostExchangeFile in (n == 0 ? nullptr : fmemopen (whole.getData(), n, "rb"));
        HostPicture pic;
        EXPECT_FALSE (readImage (in, pic)) << "truncated at " << n;
    }
}

TEST (HostImageExchange, StringAndStateCountsAreChecked)
{
    for (std::int32_t count : { -1, 0x7fffffff, 1000 })
    {
        // The count is laid out low byte first with only four bytes after it: -1 is negative, 1000
        // runs past the end, and 0x7fffffff would overflow as soon as 1 was added to it.
        std::uint8_t bytes[8] = { std::uint8_t (count), std::uint8_t (count >> 8), std::uint8_t (count >> 16),
                                  std::uint8_t (std::uint32_t (count) >> 24), 'a', 'b', 0, 0 };
        HostExchangeFile in (fmemopen (bytes, sizeof (bytes), "rb"));
        juce::String text;
        EXPECT_FALSE (in.readString (text, maxStringBytes)) << count;
    }

    // The string takes four bytes but its text ends at the zero, leaving ab; the z is still
    // consumed, or the state count of 2 would be read from the wrong place. The last four bytes
    // form 0xffffff80, which is -128 as a signed count.
    std::uint8_t ok[] = { 4, 0, 0, 0, 'a', 'b', 0, 'z', 2, 0, 0, 0, 9, 9, 0x80, 0xff, 0xff, 0xff };
    HostExchangeFile in (fmemopen (ok, sizeof (ok), "rb"));
    Header header;
    ASSERT_TRUE (readHeader (in, header));
    EXPECT_EQ (header.categoryName, "ab");
    EXPECT_EQ (header.stateByteCount, 2);
    std::int32_t skipped = 0;
    EXPECT_FALSE (in.skipCountedBytes (skipped)) << "a state count beyond the end of the file";
}

TEST (HostImageExchange, StringsThatAreNotUtf8KeepTheirBytesBothWays)
{
    // A Latin-1 name from the host: each byte kept, never walked over as text, and written back
    // as it came.
    std::uint8_t bytes[] = { 5, 0, 0, 0, 'c', 'a', 'f', 0xe9, 0 };
    HostExchangeFile in (fmemopen (bytes, sizeof (bytes), "rb"));
    juce::String text;
    ASSERT_TRUE (in.readString (text, maxStringBytes));
    EXPECT_EQ (text.length(), 4);
    EXPECT_EQ (NativePath::toBytes (text), "caf\xe9");

    char written[16] = {};
    {
        // The inner scope closes the stream before the comparison, as buffered bytes need not be
        // in the array until then.
        HostExchangeFile out (fmemopen (written, sizeof (written), "wb"));
        ASSERT_TRUE (out.writeString (text));
    }
    EXPECT_EQ (std::memcmp (written, bytes, sizeof (bytes)), 0);
}

TEST (HostImageExchange, WriteBackIsReadByTheHostAndDoneFileComesLast)
{
    TestFiles::ScratchFolder scratch;
    HostFileSpec s;
    s.pixels = patternedBlock (s, 12); s.rowBytes = 12;
    const auto imageFile = writeHostFile (scratch.getChildFile (imageFileName), s);
    const auto doneFile = scratch.getChildFile (doneFileName);
    juce::MemoryBlock sent;
    ASSERT_TRUE (imageFile.loadFileAsData (sent));

    HostPicture pic;
    ASSERT_TRUE (readImageFile (imageFile, pic));
    juce::MemoryBlock afterReading;
    ASSERT_TRUE (imageFile.loadFileAsData (afterReading));
    EXPECT_EQ (afterReading, sent) << "reading leaves the host's file as it was";

    const auto block = buildWriteBackBlock (pic.record, *pic.picture, pic.selection.get());
    const juce::String state ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist><dict/></plist>\n");

    // A failed write leaves neither a done file (a stale one goes first) nor a temporary file.
    ASSERT_TRUE (doneFile.replaceWithText ("stale"));
    // This folder is never created, so nothing can be written inside it; it makes first the
    // picture and then the done file fail.
    const auto missingFolder = scratch.getChildFile ("gone");
    EXPECT_EQ (writeBack (missingFolder.getChildFile (imageFileName), doneFile, "Morvane", state, block),
               WriteBackResult::pictureNotWritten);
    EXPECT_FALSE (doneFile.exists());
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // The picture written but not its done file: the result says so, and the image file holds
    // the painted picture.
    EXPECT_EQ (writeBack (imageFile, missingFolder.getChildFile (doneFileName), "Morvane", state, block),
               WriteBackResult::doneFileNotWritten);
    {
        HostExchangeFile in (imageFile, "rb");
        WriteBackContent content;
        ASSERT_TRUE (readWriteBack (in, content));
        EXPECT_EQ (content.effectState, state);
    }
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    ASSERT_EQ (writeBack (imageFile, doneFile, "Morvane", state, block), WriteBackResult::written);

    HostExchangeFile in (imageFile, "r+b");
    WriteBackContent content;
    ASSERT_TRUE (readWriteBack (in, content));
    EXPECT_EQ (content.applicationName, "Morvane");
    EXPECT_EQ (content.effectState, state);
    EXPECT_EQ (content.block, s.pixels);

    juce::MemoryBlock done;
    ASSERT_TRUE (doneFile.loadFileAsData (done));
    EXPECT_EQ (done, juce::MemoryBlock ("\x20\0\0\0", 4));
    EXPECT_EQ (scratch.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2) << "no temporary file is left";

    // The record describes 3 x 2 pixels, so a 2 x 2 picture gives an empty block rather than one
    // of the wrong size.
    EXPECT_TRUE (buildWriteBackBlock (pic.record, KwImageRgbaBytes (2, 2), nullptr).empty()) << "size mismatch";
}

// The exchange folder named with a byte that is not UTF-8 or a leading "~": the stale done file
// goes, the picture and then the done file are written there under their own bytes, and no
// temporary is left.
TEST (HostImageExchange, WriteBackKeepsTheFoldersBytes)
{
    TestFiles::ScratchFolder scratch;
    HostFileSpec s;
    s.pixels = patternedBlock (s, 12); s.rowBytes = 12;

    for (const auto& name : RawNames::hostileFolderNames())
    {
        const auto folder = RawNames::join (scratch.get(), name);
        ASSERT_TRUE (RawNames::makeFolder (folder)) << name;
        const auto imageFile = writeHostFile (RawNames::file (folder + "/" + imageFileName), s);
        const auto doneFile = RawNames::file (folder + "/" + doneFileName);
        ASSERT_TRUE (RawNames::write (folder + "/" + doneFileName, "stale"));

        HostPicture pic;
        ASSERT_TRUE (readImageFile (imageFile, pic)) << name;
        const auto block = buildWriteBackBlock (pic.record, *pic.picture, pic.selection.get());
        ASSERT_EQ (writeBack (imageFile, doneFile, "Morvane", "<plist><dict/></plist>", block), WriteBackResult::written) << name;

        EXPECT_EQ (RawNames::read (folder + "/" + doneFileName), std::string ("\x20\0\0\0", 4)) << name;
        // Comparing the exact set of names catches a leftover temporary as well as a file written
        // under an altered name.
        EXPECT_EQ (RawNames::namesIn (folder), (std::set<std::string> { imageFileName, doneFileName })) << name;

        HostExchangeFile in (imageFile, "r+b");
        WriteBackContent content;
        ASSERT_TRUE (readWriteBack (in, content)) << name;
        EXPECT_EQ (content.applicationName, "Morvane");
        EXPECT_EQ (content.block, s.pixels);
    }
}

TEST (HostImageExchange, HostKinds)
{
    EXPECT_EQ (detectHostKind ("C:/Program Files/Adobe/Adobe Photoshop 2024/Photoshop.exe"), 2);
    EXPECT_EQ (detectHostKind ("/opt/Affinity/Photo.exe"), 10);
    // The folder name alone does not decide: the same folder gives 10 with one program and 4 with
    // another.
    EXPECT_EQ (detectHostKind ("/apps/Affinity/Lightroom.exe"), 4);
    EXPECT_EQ (detectHostKind ("/apps/PaintShop Pro/psp"), 9);
    EXPECT_EQ (detectHostKind ("/usr/bin/gimp"), 0);
    EXPECT_EQ (detectHostKind ({}), 0);

    // The second number is not simply compared for equality: kind 9 counts as 1 and kind 5 as 7,
    // while 0, the answer for an unrecognised path, does not count as 1.
    EXPECT_TRUE (isHostKind (9, 1));
    EXPECT_FALSE (isHostKind (0, 1));
    EXPECT_TRUE (isHostKind (5, 7));
    EXPECT_FALSE (isHostKind (2, 7));
    EXPECT_TRUE (isHostKind (4, 4));
    EXPECT_FALSE (isHostKind (4, 2));
}
