#include "imaging/stored/ImagePropertyPayload.h"
#include "imaging/stored/KwPropertySet.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/ZlibStreams.h"

#include <benchmark/benchmark.h>

namespace
{
    /** A preset plist with count distinct keys, as a file holds it. */
    juce::String manyKeyPlist (int count)
    {
        juce::MemoryOutputStream xml;
        xml << "<plist><dict>";

        for (int i = 0; i < count; ++i)
            xml << "<key>k" << i << "</key><string>" << i << "</string>";

        xml << "</dict></plist>";
        return xml.toString();
    }

    /** Loading a preset plist of many distinct keys (300,000: the load must stay under a second). */
    void BM_PlistManyKeys (benchmark::State& state)
    {
        const auto text = manyKeyPlist (static_cast<int> (state.range (0)));

        for (auto _ : state)
        {
            KwPropertySet set;
            benchmark::DoNotOptimize (set.loadFromPlistText (text));
        }

        state.SetItemsProcessed (state.iterations() * state.range (0));
    }
    BENCHMARK (BM_PlistManyKeys)->Arg (3000)->Arg (300000)->Unit (benchmark::kMillisecond);

    /** A folded picture of five payload bytes claiming 32767 x 8192 pixels. */
    void BM_FoldedPictureClaim (benchmark::State& state)
    {
        const std::uint8_t payload[] = { 1, 0xff, 0x7f, 0x00, 0x20 };
        ZlibDeflater deflater (9);
        deflater.write (payload, sizeof (payload));
        deflater.finish();
        const auto text = MemoryBlockText::encode (deflater.getOutput().getData(), deflater.getOutput().getDataSize());

        for (auto _ : state)
        {
            auto picture = ImagePropertyPayload::decodeRgba (text);
            benchmark::DoNotOptimize (picture.get());
        }
    }
    BENCHMARK (BM_FoldedPictureClaim)->Unit (benchmark::kMicrosecond);
}
