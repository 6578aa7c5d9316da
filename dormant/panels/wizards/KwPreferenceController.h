#pragma once

#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

class KwLabelSegmentController;

/** The small "Settings" panel: an "Image Quality" choice (0 Low, 1 Medium, 2 High, stored as
    "kwPreferenceControllerImageQuality", default High), a "Rebuild Default Presets" button and a
    "Done" button. Every choice is stored and the settings file saved at once; closing (Done, the
    rebuild button after its rebuild, or Escape without modifiers) stores and saves again and then
    tells closeListener. The panel never removes or deletes itself: its owner does that when told.
    Message thread only.
*/
class KwPreferenceController : public KwComponent,
                               public KwControlChangedCallback,
                               public juce::Button::Listener
{
public:
    static constexpr const char* qualityKey = "kwPreferenceControllerImageQuality";

    explicit KwPreferenceController (const juce::String& name = "kwPreferenceController");
    ~KwPreferenceController() override;

    /** Builds the content for the current size and takes the keyboard focus. */
    virtual void buildPanel();

    /** Stores and saves the choice, then tells closeListener (when set) with sender. */
    virtual void closePanel (juce::Component* sender);

    bool keyPressed (const juce::KeyPress& key) override;
    void controlChanged (juce::Component* sender) override;
    void buttonClicked (juce::Button* button) override;
    void update() override {}

    int getImageQuality() const noexcept { return imageQuality; }
    KwLabelSegmentController* getQualityControl() const noexcept { return qualityControl; }
    juce::Button* getCloseButton() const noexcept { return closeButton; }
    juce::Button* getRebuildButton() const noexcept { return rebuildButton; }

    KwControlChangedCallback* closeListener = nullptr;   ///< not owned; may be null

private:
    void storeQuality();

    int imageQuality = 2;
    KwLabelSegmentController* qualityControl = nullptr;   // child
    juce::Button* rebuildButton = nullptr;                // child
    juce::Button* closeButton = nullptr;                  // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPreferenceController)
};
