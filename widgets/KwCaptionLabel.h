#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The caption of the kit's buttons: a label with the text in the default 12-pixel font, colour
    (250, 250, 250), centred, ignoring mouse clicks, added to button and filling it (bounds
    expression "0, 0, left + parent.width, top + parent.height"). The caller keeps it.
*/
std::unique_ptr<juce::Label> addFillingCaption (juce::Component& button, const juce::String& labelName,
                                                const juce::String& caption);
