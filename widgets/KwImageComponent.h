#pragma once

#include "widgets/KwUpdateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** An image view with the kit's update hook (empty). The picture is centred at its natural size
    unless the owner sets another placement (stretchToFit for band backgrounds). A null image draws
    nothing.
*/
class KwImageComponent : public juce::ImageComponent,
                         public KwUpdateComponent
{
public:
    explicit KwImageComponent (const juce::String& name);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwImageComponent)
};
