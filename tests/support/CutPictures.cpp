/*
 * Makes whole picture files, cuts each to three fifths of its bytes and records what the readers
 * make of both. The add lambda is the common path: it decodes the whole bytes, writes the
 * shortened file and asks a reader how far the cut data reaches. PNG, JPEG and JRA bytes pass
 * through a temporary file, while GIF and TIFF bytes are built in memory.
 */
#include "support/CutPictures.h"

#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/TiffPictureFile.h"
#include "support/HostileFiles.h"
#include "support/TestPictures.h"

#include <cstdint>

namespace CutPictures
{
namespace
{
    constexpr int width = 96, height = 160;

    /** A GIF of the picture's green bytes over a grey palette, every pixel its own 9-bit code
        (a clear code every 250), so its data grows with its rows as a photograph's does.
    */
    juce::MemoryBlock greyGif (const KwImageRgbaBytes& picture)
    {
        juce::MemoryOutputStream out;
        out.write ("GIF89a", 6);
        out.writeShort ((short) picture.getWidth());
        out.writeShort ((short) picture.getHeight());
        out.writeByte ((char) 0xf7);   // a global table of 256 entries
        out.writeByte (0);
        out.writeByte (0);

        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c)
                out.writeByte ((char) i);

        out.writeByte (0x2c);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) picture.getWidth());
        out.writeShort ((short) picture.getHeight());
        out.writeByte (0);
        // With a minimum code size of 8, codes 0 to 255 are palette indices, 256 clears the table,
        // 257 ends the data, and codes start 9 bits wide.
        out.writeByte (8);

        juce::MemoryBlock codes;
        std::uint32_t bits = 0;
        int count = 0;
        auto put = [&] (std::uint32_t code)
        {
            // Codes are packed lowest bit first: 256 then 5 emit bytes 0x00 and 0x0b, leaving 2
            // bits waiting.
            bits |= code << count;
            count += 9;

            for (; count >= 8; count -= 8, bits >>= 8)
                codes.append (&bits, 1);
        };

        int sinceClear = 0;
        put (256);

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                // A decoder adds a table entry for nearly every code and would widen to 10 bits
                // near entry 512; clearing first keeps every code at 9.
                if (++sinceClear == 250)
                {
                    put (256);
                    sinceClear = 0;
                }

                put (picture.getRowPointer (y)[4 * x + 2]);
            }

        put (257);

        if (count > 0)
            codes.append (&bits, 1);

        // A sub-block's length is one byte, so 255 is its limit; the zero length after the loop
        // ends the data.
        for (std::size_t at = 0; at < codes.getSize(); at += 255)
        {
            const auto n = std::min<std::size_t> (255, codes.getSize() - at);
            out.writeByte ((char) n);
            out.write (static_cast<const char*> (codes.getData()) + at, n);
        }

        out.writeByte (0);
        out.writeByte (0x3b);
        return out.getMemoryBlock();
    }
}

std::vector<Cut> write (const juce::File& folder)
{
    const auto photo = TestPictures::makePhotoLike (width, height, 7);
    std::vector<Cut> cuts;

    const auto add = [&] (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        Cut cut;
        cut.file = folder.getChildFile (name);
        cut.wholeBytes = bytes;
        cut.whole = loadPictureFromMemory (bytes.getData(), bytes.getSize());

        if (name.endsWith (".tif"))
            cut.whole = TiffPictureFile::readFromMemory (bytes.getData(), bytes.getSize()).picture;

        // A whole file that fails to decode is still listed, with height 0.
        cut.height = cut.whole != nullptr ? cut.whole->getHeight() : 0;
        // Multiplying first matters in integer arithmetic, as 3 / 5 alone would be 0.
        const auto cutBytes = bytes.getSize() * 3 / 5;
        cut.file.replaceWithData (bytes.getData(), cutBytes);

        if (name.endsWith (".tif"))
        {
            cut.rows = TiffPictureFile::readFromMemory (bytes.getData(), cutBytes).rows;
        }
        else
        {
            juce::MemoryInputStream in (bytes.getData(), cutBytes, false);
            loadPictureFromStream (in, nullptr, nullptr, &cut.rows);
        }

        cuts.push_back (cut);
    };

    for (const auto* name : { "cut.png", "cut.jpg", "cut.jra" })
    {
        const auto whole = folder.getChildFile (juce::String ("whole") + juce::File (name).getFileExtension());
        juce::MemoryBlock bytes;

        // A format that fails to write or load back is left out, so the result can hold fewer than
        // five cuts.
        if (writePictureToFile (*photo, {}, whole).wasOk() && whole.loadFileAsData (bytes))
            add (name, bytes);

        whole.deleteFile();
    }

    add ("cut.gif", greyGif (*photo));

    const auto tiff = HostileFiles::tiffDirectoryFirst (256, false);
    add ("cut.tif", juce::MemoryBlock (tiff.data(), tiff.size()));
    return cuts;
}
}
