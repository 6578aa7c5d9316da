/*
 * Owns layer prototypes and finds them by position or by exact class name, in two process-wide
 * registries that keep effect layers and sub-layers apart.
 */
#include "layers/LayerPrototypeList.h"

LayerPrototypeList gLayerEffectRegistry;
LayerPrototypeList gSubLayerEffectRegistry;

Layer* LayerPrototypeList::add (std::unique_ptr<Layer> prototype)
{
    if (prototype == nullptr || prototype->getManager() != nullptr)
        return nullptr;

    // Marked before the move, which leaves the prototype pointer empty.
    prototype->registeredPrototype = true;
    prototypes.push_back (std::move (prototype));
    return prototypes.back().get();
}

Layer* LayerPrototypeList::getPrototype (int index) const noexcept
{
    return index >= 0 && index < size() ? prototypes[(size_t) index].get() : nullptr;
}

Layer* LayerPrototypeList::findByClassName (const juce::String& className) const
{
    for (auto& prototype : prototypes)
        if (prototype->getClassName() == className)
            return prototype.get();

    return nullptr;
}

// Matches anywhere in the name, not just at the start: "Map<class A, CLASS B>" becomes "Map<A,
// B>", and "subclass X" becomes "subX".
juce::String stripClassPrefix (const juce::String& typeName)
{
    juce::String result;
    const juce::String prefix ("class ");

    for (int i = 0; i < typeName.length();)
    {
        if (typeName.substring (i, i + prefix.length()).equalsIgnoreCase (prefix))
        {
            i += prefix.length();
            continue;
        }

        result += typeName[i];
        ++i;
    }

    return result;
}
