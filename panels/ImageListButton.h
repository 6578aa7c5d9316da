#pragma once

#include "widgets/KwCallOutBox.h"
#include "widgets/KwColorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ImageListButton;

/** The 300 x 300 preview of a thumbnail: a dark square with the thumbnail's picture stretched
    over it. */
class ImageListButtonHoverOverComponent : public KwColorComponent
{
public:
    explicit ImageListButtonHoverOverComponent (ImageListButton& button);
    ~ImageListButtonHoverOverComponent() override;

    ImageListButton& getButton() const noexcept { return button; }

private:
    ImageListButton& button;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageListButtonHoverOverComponent)
};

/** A thumbnail that shows its picture large in a call-out box while the pointer rests on it (at
    most 10 s); one preview is shown at a time in the whole process. Message thread only.
*/
class ImageListButton : public juce::ImageButton,
                        public juce::MultiTimer
{
public:
    explicit ImageListButton (const juce::String& name);
    ~ImageListButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback (int timerID) override;

    /** The preview box shown now by any thumbnail, or null. */
    static KwCallOutBox* getCurrentHoverBox() noexcept;

    ImageListButtonHoverOverComponent* getHoverComponent() const noexcept { return hover.get(); }

private:
    void dismissHover();

    std::unique_ptr<ImageListButtonHoverOverComponent> hover;
    std::unique_ptr<KwCallOutBox> box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageListButton)
};
