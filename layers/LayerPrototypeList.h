#pragma once

#include "layers/Layer.h"

#include <memory>
#include <vector>

/** An ordered registry of layer prototypes, from which layers are created by class name.

    The list owns its prototypes and keeps them until it is cleared or the process ends. A
    registered prototype is marked as such and is never put into a layer stack: stacks hold only
    instances made from it (createInstance), so removing or rebuilding layers can never leave a
    registry pointing at a deleted layer. Message thread only.
*/
class LayerPrototypeList
{
public:
    LayerPrototypeList() = default;
    LayerPrototypeList (const LayerPrototypeList&) = delete;
    LayerPrototypeList& operator= (const LayerPrototypeList&) = delete;

    /** Appends a prototype and keeps it.
        @returns the prototype, or null (nothing kept) for a null layer or one already in a stack
    */
    Layer* add (std::unique_ptr<Layer> prototype);

    /** The number of prototypes. */
    int size() const noexcept { return (int) prototypes.size(); }

    /** Prototype i (kept by the list), or null outside the list. */
    Layer* getPrototype (int index) const noexcept;

    /** The first prototype whose class name equals className exactly, or null. */
    Layer* findByClassName (const juce::String& className) const;

    /** Deletes every prototype. */
    void clear() noexcept { prototypes.clear(); }

private:
    std::vector<std::unique_ptr<Layer>> prototypes;
};

/** The prototypes of effect layers, in registration order. */
extern LayerPrototypeList gLayerEffectRegistry;

/** The prototypes of sub-layers, in registration order. */
extern LayerPrototypeList gSubLayerEffectRegistry;

/** typeName with every "class " removed, in any letter case. */
juce::String stripClassPrefix (const juce::String& typeName);
