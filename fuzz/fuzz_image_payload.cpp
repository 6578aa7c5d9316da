// Pictures stored as property-set text. The first byte picks the input's meaning:
// even: the rest is the stored text itself; odd: the rest is the inflated payload (flag,
// int16 sizes, pixels), which is compressed and encoded first so the size checks are reached.
#include "FuzzTarget.h"

#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/XmlText.h"
#include "imaging/stored/ZlibStreams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    juce::String text;

    if ((data[0] & 1) == 0)
    {
        // Stored values reach the decoder only after the plist reader has checked their UTF-8.
        const auto* chars = reinterpret_cast<const char*> (data + 1);

        if (! XmlText::isValidUtf8 (chars, size - 1))
            return 0;

        text = juce::String::fromUTF8 (chars, (int) size - 1);
    }
    else
    {
        ZlibDeflater deflater (1);
        deflater.write (data + 1, size - 1);
        deflater.finish();
        text = MemoryBlockText::encode (deflater.getOutput().getData(), deflater.getOutput().getDataSize());
    }

    ImagePropertyPayload::decodeRgba (text);
    ImagePropertyPayload::decodeAlpha (text);

    return 0;
}
