#pragma once

#include "dormant/panels/CropWithAspectGeometry.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "widgets/SegmentControllerCallback.h"
#include "widgets/KwCallOutBox.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

#include <memory>

class CropWithAspectController;

/** The owner of a fixed-aspect crop. */
class CropWithAspectControllerCallback
{
public:
    virtual ~CropWithAspectControllerCallback() = default;

    /** The cropped copy of the picture; keep a reference to keep it.
        @returns true when the callee took it */
    virtual bool cropApplied (CropWithAspectController& controller, KwRef<KwImageRgbaBytes> cropped) = 0;
};

/** The picture dimmed outside a white frame with four corner handles: dragging a corner resizes
    the frame with the ratio kept and the opposite corner fixed, dragging inside moves it. */
class CropWithAspectInsideComponent : public KwComponent
{
public:
    explicit CropWithAspectInsideComponent (CropWithAspectController& owner);

    virtual void centreToAspect();
    virtual void setCropFractions (const KwFloatRect& fractions);
    virtual KwFloatRect getCropFractions() const;
    virtual float getAspect() const;

    const KwFloatRect& getImageRect() const noexcept { return imageRect; }
    const KwFloatRect& getCropRect() const noexcept { return cropRect; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics&) override;
    void resized() override {}

private:
    void layOutPicture();

    CropWithAspectController& owner;
    juce::Point<float> lastMouse;
    KwFloatRect imageRect { 0.0f, 0.0f, 0.0f, 0.0f };
    KwFloatRect cropRect { 0.0f, 0.0f, 0.0f, 0.0f };
    CropWithAspect::DragMode dragMode = CropWithAspect::none;
};

/** Crops a picture to a frame whose ratio is that of a reference picture, shown in a call-out
    box; "applyButton" hands a cropped copy to the owner.

    Fire and forget: show() creates the controller and its box; the controller deletes the box
    and itself when the crop is applied, when Escape is pressed or when the box closes by itself
    (the owner is then not called). Message thread only.
*/
class CropWithAspectController : public KwComponent,
                                 public juce::Button::Listener,
                                 public KwControlChangedCallback,
                                 public SegmentControllerCallback
{
public:
    /** @param picture       the picture to crop (a reference is kept)
        @param aspectWidth, aspectHeight  the reference picture's size (0: a ratio of 1)
    */
    CropWithAspectController (CropWithAspectControllerCallback* callback, KwRef<KwImageRgbaBytes> picture,
                              int aspectWidth, int aspectHeight, const juce::String& title);
    ~CropWithAspectController() override;

    /** Creates a 400 x 330 controller in a modal call-out box pointing at targetArea of parent. */
    static CropWithAspectController* show (CropWithAspectControllerCallback* callback, KwRef<KwImageRgbaBytes> picture,
                                           int aspectWidth, int aspectHeight, const juce::String& title,
                                           juce::Component& parent, juce::Rectangle<int> targetArea);

    /** The frame in the picture's pixels (fractions times its size, truncated). */
    virtual juce::Rectangle<int> getCropRectangle() const;

    CropWithAspectInsideComponent& getInsideComponent() noexcept { return *insideComponent; }
    KwCallOutBox* getPopup() const noexcept { return popup.get(); }
    juce::Button* getApplyButton() const noexcept { return applyButton; }
    const KwImageRgbaBytes* getPicture() const noexcept { return picture.get(); }
    const juce::Image& getDisplayImage() const noexcept { return displayImage; }
    float getAspect() const noexcept { return aspect; }

    bool keyPressed (const juce::KeyPress& key) override;
    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void controlChanged (juce::Component* sender) override;
    void resized() override;

private:
    void closeAndDelete();

    CropWithAspectControllerCallback* callback;
    CropWithAspectInsideComponent* insideComponent = nullptr;   // child
    juce::Button* applyButton = nullptr;                        // child
    std::unique_ptr<KwCallOutBox> popup;
    KwRef<KwImageRgbaBytes> picture;
    juce::Image displayImage;
    float aspect = 1.0f;
    juce::String title;
    bool closing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropWithAspectController)
};
