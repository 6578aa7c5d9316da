#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

#include <functional>
#include <memory>

class CropInsideComponent;
class KwImageRgbaBytes;
class KwScrollingSegmentController;

/** The crop panel: a title band "Crop", the picture with its frame (CropInsideComponent), the
    "Custom"/"Square" aspect control and the "Apply" button.

    The owner sets the panel's size, the picture and the receiver, then calls createControls.
    "Apply" is passed to the receiver's controlChanged with the apply button ("applyButton") as
    sender. Escape (without shift, control or alt) takes the panel out of its parent and posts a
    message that later reports the same button renamed "cropCancel"; the receiver then closes the
    crop without cropping. The receiver must outlive the panel; the panel must not be deleted from
    inside its own report (the owner defers the deletion).

    The aspect control reports to a private listener that calls segmentSelected (this header stays
    free of the widget kit's segment callback, whose name the workspace's own interface shares).

    Message thread only.
*/
class CropController : public KwComponent,
                       public juce::Button::Listener,
                       public KwControlChangedCallback
{
public:
    CropController();
    ~CropController() override;

    /** The picture to crop; borrowed (the owner keeps it alive while the panel exists). */
    void setPicture (const KwImageRgbaBytes* newPicture) noexcept { picture = newPicture; }
    const KwImageRgbaBytes* getPicture() const noexcept { return picture; }

    /** Told about "Apply" and Escape; not owned. */
    KwControlChangedCallback* receiver = nullptr;

    /** When set, "Apply" first asks "Crop Image?" (the layered products clear their layers on a
        crop); a "Cancel" answer reports nothing and calls onConfirmCancelled. Not set here.
    */
    bool confirmBeforeApply = false;
    std::function<void()> onConfirmCancelled;
    /** Asks an OK/Cancel question (title, message) and answers true for OK; the owner's question
        box. Without one the program's question box asks, OK by default (KwQuestionBox::confirm).
    */
    std::function<bool (const juce::String&, const juce::String&)> askQuestion;

    /** Builds the children for the current size (see the class comment), grabs the keyboard
        focus and computes the frame's image area.
    */
    virtual void createControls();

    /** Selects aspect mode in the control and on the frame, then places the frame at fractions. */
    virtual void setCropState (const KwFloatRect& fractions, int mode);

    /** The frame as fractions of the picture; mode receives the aspect mode. */
    virtual KwFloatRect getCropState (int& mode) const;

    CropInsideComponent* getFrame() const noexcept { return frame; }
    juce::Button* getApplyButton() const noexcept { return applyButton; }
    KwScrollingSegmentController* getAspectControl() const noexcept { return aspectControl; }

    /** The aspect control chose segment index: the frame takes that aspect mode (again when it
        already had it, which resets the frame).
    */
    void segmentSelected (int index, juce::Component* control);
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The name the apply button takes when the crop is cancelled with Escape. */
    static constexpr const char* cancelName = "cropCancel";

private:
    class CancelCropDialogMessage;
    struct AspectListener;

    const KwImageRgbaBytes* picture = nullptr;
    CropInsideComponent* frame = nullptr;                  // child
    juce::ImageButton* applyButton = nullptr;              // child
    KwScrollingSegmentController* aspectControl = nullptr; // child
    std::unique_ptr<juce::Label> applyCaption;             // shown on the apply button
    std::unique_ptr<AspectListener> aspectListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CropController)
};
