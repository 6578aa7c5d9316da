#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

/** The image editor's side of the plug-in exchange, played by the tests: it writes the exchange
    files the way a host's plug-in does and reads back what the program wrote, with code of its
    own (not the program's reader and writer), in its own layout.

    The host's picture is a gradient with a different pattern in each channel; 16-bit samples run
    from 0 to 32768 and are rarely multiples of 128, so an 8-bit round trip shows. The rgba8
    layout carries a fourth plane, the host's own transparency, from opaque at the top to clear
    at the bottom. The optional selection leaves the left part of the picture out (mask byte 0)
    and selects the right part (255), with a soft edge of softEdge columns in the middle whose
    values rise evenly between them.
*/
namespace FakeHost
{
    enum class Layout { grey8, rgb8, grey16, rgb16, rgba8 };

    inline const char* nameOf (Layout layout)
    {
        switch (layout)
        {
            case Layout::grey8:  return "grey8";
            case Layout::rgb8:   return "rgb8";
            case Layout::grey16: return "grey16";
            case Layout::rgb16:  return "rgb16";
            case Layout::rgba8:  return "rgba8";
        }
        return "";
    }

    /** What the host hands over. */
    struct Picture
    {
        Layout layout = Layout::rgb8;
        int width = 48, height = 32;
        int left = 5, top = 7;             ///< where the picture sits in the host's document
        int rowPadding = 3;                ///< bytes after each row of pixels
        bool mask = false;                 ///< a selection (see the namespace comment)
        juce::String category { "Morvane" };
        juce::String state;                ///< an earlier effect state (plist text); empty for none
    };

    inline int modeOf (Layout l)
    {
        return l == Layout::grey8 ? 1 : (l == Layout::rgb8 || l == Layout::rgba8) ? 3 : l == Layout::grey16 ? 10 : 11;
    }

    inline int planesOf (Layout l)   { return l == Layout::grey8 || l == Layout::grey16 ? 1 : l == Layout::rgba8 ? 4 : 3; }
    inline int sampleBytes (Layout l) { return l == Layout::grey16 || l == Layout::rgb16 ? 2 : 1; }
    inline int bytesPerPixel (Layout l) { return planesOf (l) * sampleBytes (l); }
    inline int rowBytesOf (const Picture& p) { return p.width * bytesPerPixel (p.layout) + p.rowPadding; }
    inline int maskRowBytesOf (const Picture& p) { return p.width + 1; }

    /** The host's sample of plane c at (x, y): 0..255, or 0..32768 for 16-bit layouts; plane 3
        is the alpha of rgba8.
    */
    inline int originalSample (const Picture& p, int x, int y, int c)
    {
        if (planesOf (p.layout) == 1)
            c = 2;   // grey pictures carry the diagonal pattern

        const int v8 = c == 0 ? (x * 255) / juce::jmax (1, p.width - 1)
                     : c == 1 ? (y * 255) / juce::jmax (1, p.height - 1)
                     : c == 3 ? 255 - (y * 255) / juce::jmax (1, p.height - 1)
                              : ((x + y) * 37) % 256;

        if (sampleBytes (p.layout) == 1)
            return v8;

        return juce::jmin (32768, v8 * 128 + (x * 13 + y * 7 + c * 5) % 128);
    }

    /** The columns of the selection's soft edge, and the first of them. */
    constexpr int softEdge = 8;
    inline int softEdgeStart (const Picture& p) { return p.width / 2 - softEdge / 2; }

    /** The host's own mask value at (x, y): 0 left out, 255 selected, partly selected on the soft
        edge (255 everywhere without a selection).
    */
    inline int maskValue (const Picture& p, int x, int y)
    {
        (void) y;

        if (! p.mask)
            return 255;

        return juce::jlimit (0, 255, (x - softEdgeStart (p) + 1) * 255 / (softEdge + 1));
    }

    inline void putSample (std::vector<std::uint8_t>& block, std::size_t offset, int value, int bytes)
    {
        block[offset] = static_cast<std::uint8_t> (value & 0xff);
        if (bytes == 2)
            block[offset + 1] = static_cast<std::uint8_t> ((value >> 8) & 0xff);
    }

    /** The pixel block as the host sends it. */
    inline std::vector<std::uint8_t> pixelBlock (const Picture& p)
    {
        const int rowBytes = rowBytesOf (p), planes = planesOf (p.layout), bytes = sampleBytes (p.layout);
        std::vector<std::uint8_t> block (static_cast<std::size_t> (rowBytes * p.height), 0);

        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                for (int c = 0; c < planes; ++c)
                    putSample (block, static_cast<std::size_t> (y * rowBytes + (x * planes + c) * bytes),
                               originalSample (p, x, y, c), bytes);

        return block;
    }

    inline std::vector<std::uint8_t> maskBlock (const Picture& p)
    {
        if (! p.mask)
            return {};

        const int rowBytes = maskRowBytesOf (p);
        std::vector<std::uint8_t> block (static_cast<std::size_t> (rowBytes * p.height), 0);

        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                block[static_cast<std::size_t> (y * rowBytes + x)] = static_cast<std::uint8_t> (maskValue (p, x, y));

        return block;
    }

    /** The sample of channel c at (x, y) in a block of the host's layout. */
    inline int sampleAt (const std::vector<std::uint8_t>& block, const Picture& p, int x, int y, int c)
    {
        const int planes = planesOf (p.layout), bytes = sampleBytes (p.layout);
        const auto offset = static_cast<std::size_t> (y * rowBytesOf (p) + (x * planes + c) * bytes);
        return bytes == 2 ? block[offset] | (block[offset + 1] << 8) : block[offset];
    }

    inline void writeString (juce::OutputStream& out, const juce::String& text)
    {
        out.writeInt (static_cast<int> (text.getNumBytesAsUTF8() + 1));
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8() + 1);
    }

    /** The image file's bytes, in the order the plug-in writes them. */
    inline juce::MemoryBlock imageFileBytes (const Picture& p)
    {
        juce::MemoryOutputStream out;
        writeString (out, p.category);
        out.writeInt (static_cast<int> (p.state.getNumBytesAsUTF8()));
        out.write (p.state.toRawUTF8(), p.state.getNumBytesAsUTF8());

        const int planes = planesOf (p.layout);
        for (int v : { planes - 1, 0, p.left, p.top, p.left + p.width, p.top + p.height, modeOf (p.layout), rowBytesOf (p),
                       p.mask ? 1 : 0, p.left, p.top, p.left + p.width, p.top + p.height, maskRowBytesOf (p) })
            out.writeInt (v);

        const auto pixels = pixelBlock (p), mask = maskBlock (p);
        out.writeInt (static_cast<int> (pixels.size()));
        out.write (pixels.data(), pixels.size());
        out.writeInt (static_cast<int> (mask.size()));
        out.write (mask.data(), mask.size());
        return out.getMemoryBlock();
    }

    /** Writes ".QuorImg.dat", ".QuorFlag.dat" and, with a state, ".QuorActionData.dat" into
        folder (created when missing), and removes a done file left from before.
    */
    inline bool write (const juce::File& folder, const Picture& p)
    {
        const auto bytes = imageFileBytes (p);
        folder.createDirectory();
        folder.getChildFile (".QuorData.dat").deleteFile();
        folder.getChildFile (".QuorActionData.dat").deleteFile();

        return folder.getChildFile (".QuorImg.dat").replaceWithData (bytes.getData(), bytes.getSize())
            && folder.getChildFile (".QuorFlag.dat").replaceWithText ("1")
            && (p.state.isEmpty() || folder.getChildFile (".QuorActionData.dat").replaceWithText (p.state));
    }

    /** What the program wrote back, as the host's plug-in reads it. */
    struct WriteBack
    {
        bool imageRead = false;            ///< the image file parsed whole
        juce::String applicationName, effectState;
        std::vector<std::uint8_t> block;
        bool doneFile = false;             ///< ".QuorData.dat" exists
        int doneValue = 0;
    };

    inline juce::String readString (juce::InputStream& in)
    {
        const int n = in.readInt();

        if (n <= 0 || n > in.getNumBytesRemaining())
            return {};

        juce::MemoryBlock bytes;
        in.readIntoMemoryBlock (bytes, n);
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), n - 1);
    }

    inline WriteBack read (const juce::File& folder)
    {
        WriteBack result;
        juce::FileInputStream in (folder.getChildFile (".QuorImg.dat"));

        if (in.openedOk())
        {
            result.applicationName = readString (in);
            result.effectState = readString (in);
            const int count = in.readInt();

            if (count >= 0 && count == in.getNumBytesRemaining())
            {
                result.block.resize (static_cast<std::size_t> (count));
                result.imageRead = in.read (result.block.data(), count) == count;
            }
        }

        const auto done = folder.getChildFile (".QuorData.dat");
        result.doneFile = done.existsAsFile();

        if (juce::FileInputStream doneIn (done); doneIn.openedOk() && done.getSize() == 4)
            result.doneValue = doneIn.readInt();

        return result;
    }
}
