#pragma once

#include "widgets/KwUpdateComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The kit's image button: the framework's image button with the update hook (empty).

    Its setImages has the framework's signature and also remembers the settings, so that the kit's
    painters below can draw with the same opacities, overlays and scaling flags. Set the images
    through a kit type (not a juce::ImageButton reference) so that they are remembered.
*/
class KwImageButton : public juce::ImageButton,
                      public KwUpdateComponent
{
public:
    explicit KwImageButton (const juce::String& name);

    /** As juce::ImageButton::setImages; the settings are also kept for the kit's painters. */
    void setImages (bool resizeButtonNowToFitThisImage, bool rescaleImagesWhenButtonSizeChanges,
                    bool preserveImageProportions,
                    const juce::Image& normalImage, float imageOpacityWhenNormal, juce::Colour overlayColourWhenNormal,
                    const juce::Image& overImage, float imageOpacityWhenOver, juce::Colour overlayColourWhenOver,
                    const juce::Image& downImage, float imageOpacityWhenDown, juce::Colour overlayColourWhenDown,
                    float hitTestAlphaThreshold = 0.0f);

protected:
    /** What setImages was given. */
    struct ImageSettings
    {
        bool scaleToFit = false;
        bool preserveProportions = true;
        float opacity[3] { 1.0f, 1.0f, 1.0f };    // normal, over, down
        juce::Colour overlay[3];
    };

    /** The image the framework would pick: down while pressed (enabled) or toggled on, else over
        while the mouse is over (enabled), else normal. @param state  receives 0, 1 or 2
    */
    juce::Image pickImage (bool isMouseOver, bool isButtonDown, int& state);

    /** Draws image into the given area through the look-and-feel with the state's opacity and overlay. */
    void drawImageState (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area, int state);

    ImageSettings settings;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwImageButton)
};

/** The face of the kit's check box: the current image (picked the framework's way) is scaled,
    keeping its proportions, into the square of the button's height at its left edge, so the caption
    placed after that square is never covered. A null image draws nothing.
*/
class KwCheckboxImageButton : public KwImageButton
{
public:
    explicit KwCheckboxImageButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCheckboxImageButton)
};

/** Told of a file dropped on a KwScaleToFillImageButton. */
class KwFileDropReceiver
{
public:
    virtual ~KwFileDropReceiver() = default;

    /** @param file  the first dropped file, or an empty File when none */
    virtual void fileDropped (const juce::File& file) = 0;
};

/** A thumbnail button. With scale-to-fit and preserve-proportions both set its picture covers the
    whole button, centred, keeping its aspect ratio (the overflow is clipped); otherwise it paints
    like the framework's image button. It can accept dropped picture files when the owner switches
    drops on and sets a receiver.
*/
class KwScaleToFillImageButton : public KwImageButton,
                                 public juce::FileDragAndDropTarget
{
public:
    /** @param name    component name
        @param unused  ignored
    */
    KwScaleToFillImageButton (const juce::String& name, const juce::String& unused = {});

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

    /** The rectangle the picture is drawn into for the current size and settings. */
    juce::Rectangle<int> getPictureArea (const juce::Image& image) const;

    void setAcceptsFileDrops (bool shouldAccept) noexcept { acceptsFileDrops = shouldAccept; }
    void setDropReceiver (KwFileDropReceiver* receiver) noexcept { dropReceiver = receiver; }

    /** True when drops are on and a file's name ends, case ignored, in JPG, PNG, JPEG, TIF or TIFF. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** Hands the first file (or an empty File) to the receiver when drops are on and one is set. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    bool acceptsFileDrops = false;
    KwFileDropReceiver* dropReceiver = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwScaleToFillImageButton)
};
