#pragma once

#include "widgets/KwComponent.h"

/** A modal page that dims the whole workspace (black at alpha 195) and shows one picture centred
    at half its size in a grey rounded frame; a mouse press anywhere closes it.

    The owner creates it with new, gives it its picture and bounds, adds it to the workspace
    component and begins the modal state; closing leaves the modal state and deletes the page
    (nothing may use it afterwards). Message thread only.
*/
class KwWizardController : public KwComponent
{
public:
    explicit KwWizardController (const juce::Image& picture = {});
    ~KwWizardController() override;

    void setPicture (const juce::Image& newPicture);

    /** The rectangle the picture is drawn into for a component of size (w, h). */
    static juce::Rectangle<int> pictureArea (int w, int h, int pictureWidth, int pictureHeight) noexcept;

    /** Leaves the modal state and deletes this page. */
    void close();

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;

private:
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwWizardController)
};

/** A modal page whose picture is stretched over its whole area; releasing the mouse over it, or a
    click anywhere outside it while it is modal, closes it (leaves the modal state and deletes it).
*/
class KwSingleWizardController : public juce::Component
{
public:
    explicit KwSingleWizardController (const juce::Image& picture = {});
    ~KwSingleWizardController() override;

    void setPicture (const juce::Image& newPicture);

    /** Leaves the modal state and deletes this page. */
    void close();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void inputAttemptWhenModal() override;

private:
    juce::Image picture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwSingleWizardController)
};
