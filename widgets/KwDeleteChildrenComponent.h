#pragma once

#include "widgets/KwChildOwnership.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A plain framework component (not a KwComponent) that owns and deletes its children, last first,
    under the same rule as KwComponent: children are handed over with addOwnedChild and nothing
    owned elsewhere is ever added to it. Used as a container by the slide-in image list.
*/
class KwDeleteChildrenComponent : public juce::Component
{
public:
    explicit KwDeleteChildrenComponent (const juce::String& name);
    ~KwDeleteChildrenComponent() override;

    /** Takes ownership of child and adds it; see KwComponent::addOwnedChild. */
    template <typename ChildType>
    ChildType* addOwnedChild (std::unique_ptr<ChildType> child, bool makeVisible = true, int zOrder = -1)
    {
        return adoptChild (*this, std::move (child), makeVisible, zOrder);
    }

private:
    using juce::Component::addAndMakeVisible;
    using juce::Component::addChildComponent;
    using juce::Component::addChildAndSetID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwDeleteChildrenComponent)
};
