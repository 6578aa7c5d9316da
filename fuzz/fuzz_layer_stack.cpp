// Feeds arbitrary bytes to the stored-stack and layer-preset readers: the bytes are read as a
// property set's plist XML, then restored into a stack that knows two layer classes.
#include "FuzzTarget.h"

#include "layers/LayerManager.h"
#include "layers/LayerPrototypeList.h"
#include "layers/LayerSettingsText.h"

#include <cstddef>
#include <cstdint>

namespace
{
    class SubLayer : public Layer
    {
    public:
        juce::String getClassName() const override { return "SubLayer"; }
        std::unique_ptr<Layer> createInstance() const override { return std::make_unique<SubLayer>(); }
    };

    void registerOnce()
    {
        if (gLayerEffectRegistry.size() > 0)
            return;

        gLayerEffectRegistry.add (std::make_unique<Layer>());
        gSubLayerEffectRegistry.add (std::make_unique<SubLayer>());
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    registerOnce();

    // Stored text reaches the reader as a framework string, which needs valid UTF-8 to be built.
    const auto* chars = reinterpret_cast<const char*> (data);

    if (! XmlText::isValidUtf8 (chars, size))
        return 0;

    KwPropertySet set;

    if (! LayerSettingsText::fromPlistText (juce::String::fromUTF8 (chars, (int) size), set))
        return 0;

    LayerManager stack;
    stack.appendLayer (std::make_unique<StaticImageLayer>());

    LayerStorageOptions childSets;
    childSets.useChildSets = true;
    stack.restoreState (set, nullptr, {}, true);
    stack.restoreState (set, nullptr, childSets, false);
    stack.loadLayerPreset (set, nullptr);

    KwPropertySet saved;
    stack.saveState (saved, {});
    return 0;
}
