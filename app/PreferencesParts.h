#pragma once

#include "canvas/GenericAppDocumentMouseInterceptCallback.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwCanvasEyeDropper.h"
#include "widgets/KwPreferenceComponent.h"

class GenericAppComponent;

/** The workspace canvas as the colour chip's eye-dropper sees it: while a chip picks, the canvas
    hands its mouse-ups to the chip (in canvas coordinates), and the zoom, offset, size and pixels
    are those of the painted picture the canvas shows. A workspace without a canvas has a 0 x 0
    picture and only zero pixels. Message thread only.
*/
class WorkspaceEyeDropper : public KwCanvasEyeDropper,
                            public GenericAppDocumentMouseInterceptCallback
{
public:
    /** @param owner  the workspace whose canvas is used; must outlive this object */
    explicit WorkspaceEyeDropper (GenericAppComponent& owner);

    /** Takes itself off a canvas that still hands it mouse-ups. */
    ~WorkspaceEyeDropper();

    void setMouseUpReceiver (KwCanvasMouseUpReceiver* receiver) override;
    float getZoom() const override;
    juce::Point<float> getOffset() const override;
    juce::Point<int> getPictureSize() const override;
    KwArgbBytes getPixelAt (juce::Point<float> canvasPosition) const override;

    /** The canvas's mouse-up while a chip picks: handed on in canvas coordinates. */
    void mouseUp (const juce::MouseEvent& e) override;

    KwCanvasMouseUpReceiver* getMouseUpReceiver() const noexcept { return receiver; }

private:
    GenericAppComponent& owner;
    KwCanvasMouseUpReceiver* receiver = nullptr;
    juce::Component::SafePointer<juce::Component> interceptedCanvas;

    JUCE_DECLARE_NON_COPYABLE (WorkspaceEyeDropper)
};

/** What the workspace keeps for its preferences dialog: the dialog while it is open (a child of
    the workspace, which deletes it), the animator that slides it, and the canvas's eye-dropper.
*/
struct PreferencesParts
{
    explicit PreferencesParts (GenericAppComponent& owner) : eyeDropper (owner) {}

    EaseComponentAnimator dialogAnimator;
    juce::Component::SafePointer<KwPreferenceComponent> dialog;
    WorkspaceEyeDropper eyeDropper;
};
