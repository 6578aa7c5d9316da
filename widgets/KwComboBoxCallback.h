#pragma once

namespace juce { class Component; }

/** Receives the changes of a combo box. Message thread only. */
class KwComboBoxCallback
{
public:
    virtual ~KwComboBoxCallback() = default;

    /** The combo box's choice changed. @param comboBox the reporting control */
    virtual void comboBoxChanged (juce::Component* comboBox) { (void) comboBox; }
};
