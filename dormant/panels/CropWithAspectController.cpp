/*
 * Shows a modal panel that crops a picture to a fixed ratio. show() creates the controller, whose
 * view keeps two rectangles in its own coordinates: where the picture lies and where the frame is.
 * Mouse events change the frame through the CropWithAspect functions. Apply turns the frame into
 * fractions, then into picture pixels, and hands a resampled copy to the callback. Apply, Escape
 * and the box's own message all end in closeAndDelete(), which removes the controller later, from
 * the message queue.
 */
#include "dormant/panels/CropWithAspectController.h"

#include "imaging/filters/Resample.h"
#include "imaging/formats/JuceImageConversion.h"
#include "widgets/KwRoundRectangleButton.h"
#include "widgets/KwWorkspaceController.h"

using namespace CropWithAspect;

//==============================================================================
CropWithAspectInsideComponent::CropWithAspectInsideComponent (CropWithAspectController& c) : owner (c) {}

float CropWithAspectInsideComponent::getAspect() const
{
    return owner.getAspect();
}

// Lays the picture out once. Without a picture, or with a view of no size, the rectangle stays
// empty and a later call tries again; once it is set, a change of the view's size does not move
// it.
void CropWithAspectInsideComponent::layOutPicture()
{
    const bool unset = imageRect.isEmpty() || (imageRect.right - imageRect.left <= 0.0f);
    if (! unset || owner.getPicture() == nullptr)
        return;

    imageRect = layoutPicture (owner.getPicture()->getWidth(), owner.getPicture()->getHeight(), getWidth(), getHeight());
    cropRect = imageRect;
}

void CropWithAspectInsideComponent::centreToAspect()
{
    layOutPicture();
    // Only a frame still equal to the picture's rectangle is fitted, so one already dragged or set
    // from other fractions keeps its place.
    if (cropRect.left == imageRect.left && cropRect.top == imageRect.top
        && cropRect.right == imageRect.right && cropRect.bottom == imageRect.bottom)
        cropRect = CropWithAspect::centreToAspect (cropRect, getAspect());
    repaint();
}

void CropWithAspectInsideComponent::setCropFractions (const KwFloatRect& fractions)
{
    layOutPicture();
    cropRect = cropFromFractions (imageRect, fractions);
    repaint();
}

KwFloatRect CropWithAspectInsideComponent::getCropFractions() const
{
    return cropFractions (imageRect, cropRect);
}

void CropWithAspectInsideComponent::mouseDown (const juce::MouseEvent& e)
{
    lastMouse = e.position;
    dragMode = CropWithAspect::hitTest (cropRect, e.position.x, e.position.y);
    repaint();
}

void CropWithAspectInsideComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragMode == CropWithAspect::none)
        return;

    const auto old = cropRect;
    // drag() also writes lastMouse, so a move is measured from the previous event, not from the
    // press.
    cropRect = drag (dragMode, imageRect, cropRect, getAspect(), lastMouse, e.position.x, e.position.y);

    const auto area = juce::Rectangle<float>::leftTopRightBottom (juce::jmin (old.left, cropRect.left), juce::jmin (old.top, cropRect.top),
                                                                  juce::jmax (old.right, cropRect.right), juce::jmax (old.bottom, cropRect.bottom));
    // The handles' strokes reach beyond the frame, so the union of old and new frame is widened to
    // leave no traces.
    repaint (area.expanded (45.0f).getSmallestIntegerContainer());
}

void CropWithAspectInsideComponent::paint (juce::Graphics& g)
{
    const auto& image = owner.getDisplayImage();
    if (owner.getPicture() == nullptr || ! image.isValid())
        return;

    const auto imageArea = juce::Rectangle<float>::leftTopRightBottom (imageRect.left, imageRect.top, imageRect.right, imageRect.bottom);
    // The last column and row count as part of the frame, and its size is cut to whole units:
    // edges at 110 and 290 give a width of 181, drawn from 110 to 291.
    const float frameRight = cropRect.left + (float) (int) (cropRect.right - cropRect.left + 1.0f);
    const float frameBottom = cropRect.top + (float) (int) (cropRect.bottom - cropRect.top + 1.0f);
    const auto frame = juce::Rectangle<float>::leftTopRightBottom (cropRect.left, cropRect.top, frameRight, frameBottom);

    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    {
        juce::Graphics::ScopedSaveState state (g);
        // The picture is drawn twice: here outside the frame, under a dark layer of alpha 96 (160
        // x 0.6), then inside it undimmed. Both clips use the same whole-pixel rectangle, so the
        // two parts meet exactly.
        g.excludeClipRegion (frame.getSmallestIntegerContainer());
        g.setOpacity (1.0f);
        g.drawImage (image, imageArea);
        g.setColour (juce::Colour ((juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 15, (juce::uint8) 160).withMultipliedAlpha (0.6f));
        g.fillRect (imageArea);
    }
    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (frame.getSmallestIntegerContainer());
        g.setOpacity (1.0f);
        g.drawImage (image, imageArea);
    }

    g.setColour (juce::Colours::white);
    g.drawRect (frame, 3.0f);

    // Corner handles: a white right angle, 20 x 20, centred on each corner.
    const juce::Point<float> corners[] = { frame.getTopLeft(), frame.getTopRight(), frame.getBottomLeft(), frame.getBottomRight() };
    // The signs follow the order of corners and point both arms into the frame: top right has -1
    // and 1, so its arms run left and down.
    const float sx[] = { 1.0f, -1.0f, 1.0f, -1.0f }, sy[] = { 1.0f, 1.0f, -1.0f, -1.0f };
    for (int i = 0; i < 4; ++i)
    {
        juce::Path handle;
        const auto c = corners[i];
        handle.startNewSubPath (c.x + sx[i] * 10.0f, c.y);
        handle.lineTo (c);
        handle.lineTo (c.x, c.y + sy[i] * 10.0f);
        g.strokePath (handle, juce::PathStrokeType (5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::square));
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f).withCentre (c));
    }
}

//==============================================================================
CropWithAspectController::CropWithAspectController (CropWithAspectControllerCallback* cb, KwRef<KwImageRgbaBytes> pic,
                                                    int aspectWidth, int aspectHeight, const juce::String& t)
    : callback (cb), picture (std::move (pic)), aspect (CropWithAspect::aspectOf (aspectWidth, aspectHeight)), title (t)
{
    setName ("CropWithAspectController");
    setWantsKeyboardFocus (true);

    if (picture != nullptr && picture->isValid())
        displayImage = toSoftwareImage (*picture, true);

    // Both children must exist before setSize(), because that calls resized(), which uses both
    // pointers.
    insideComponent = addOwnedChild (std::make_unique<CropWithAspectInsideComponent> (*this));

    KwRoundRectangleButton::Look look;
    applyButton = addOwnedChild (std::make_unique<KwRoundRectangleButton> ("applyButton", "Apply", juce::String(), look));
    applyButton->addListener (this);
    setSize (400, 330);
}

CropWithAspectController::~CropWithAspectController()
{
    // The box refers to this controller, so it goes first, with its receiver cleared so that it
    // cannot report to a half-destroyed object.
    if (popup != nullptr)
    {
        popup->receiver = nullptr;
        popup.reset();
    }
    deleteOwnedChildren();
}

CropWithAspectController* CropWithAspectController::show (CropWithAspectControllerCallback* cb, KwRef<KwImageRgbaBytes> pic,
                                                          int aspectWidth, int aspectHeight, const juce::String& t,
                                                          juce::Component& parent, juce::Rectangle<int> targetArea)
{
    auto* controller = new CropWithAspectController (cb, std::move (pic), aspectWidth, aspectHeight, t);   // deletes itself
    controller->insideComponent->centreToAspect();
    controller->popup = std::make_unique<KwCallOutBox> (*controller, targetArea, &parent, false);
    controller->popup->receiver = controller;

    if (auto* workspace = KwWorkspaceController::getInstance())
        workspace->beginModal (controller->popup.get(), false);

    controller->grabKeyboardFocus();
    return controller;
}

void CropWithAspectController::resized()
{
    insideComponent->setBounds (0, 0, getWidth(), getHeight() - 40);
    applyButton->setBounds (getWidth() / 2 - 40, getHeight() - 32, 80, 24);
}

// Empty while there is no picture, as during cropApplied(). The right and bottom edges are
// exclusive here but inclusive in pixelRectangle(), so the applied copy can be a pixel larger.
juce::Rectangle<int> CropWithAspectController::getCropRectangle() const
{
    if (picture == nullptr)
        return {};

    const auto f = insideComponent->getCropFractions();
    const int w = picture->getWidth(), h = picture->getHeight();
    return juce::Rectangle<int>::leftTopRightBottom ((int) (f.left * (float) w), (int) (f.top * (float) h),
                                                     (int) (f.right * (float) w), (int) (f.bottom * (float) h));
}

bool CropWithAspectController::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    // As the box closing by itself: the owner is not called, the box and the panel go.
    closeAndDelete();
    return true;
}

// Takes effect once: the flag stops repeated calls and makes controlChanged() ignore events until
// the deletion. The receiver is cleared before the request so that the box's closing is not
// reported back.
void CropWithAspectController::closeAndDelete()
{
    if (closing)
        return;
    closing = true;

    if (popup != nullptr)
    {
        popup->receiver = nullptr;
        popup->requestClose();     // ends the modal state
    }

    juce::Component::SafePointer<CropWithAspectController> safeThis (this);
    // The call can come from a handler of the button, the box or a key, so deleting at once would
    // destroy objects still in use up the stack. If the controller is gone before the message
    // runs, the safe pointer gives null and nothing is deleted.
    juce::MessageManager::callAsync ([safeThis] { delete safeThis.getComponent(); });
}

void CropWithAspectController::controlChanged (juce::Component* sender)
{
    if (sender == nullptr || closing)
        return;

    if (sender == popup.get())
    {
        closeAndDelete();
        return;
    }

    if (sender->getName() != "applyButton")
        return;

    if (callback != nullptr && picture != nullptr && picture->isValid())
    {
        const auto f = insideComponent->getCropFractions();
        const auto r = CropWithAspect::pixelRectangle (f, picture->getWidth(), picture->getHeight());
        auto cropped = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (r.getWidth(), r.getHeight()));

        if (cropped->isValid())
        {
            resampleRect (*cropped, *picture,
                          KwFloatRect ((float) r.getX(), (float) r.getY(), (float) (r.getRight() - 1), (float) (r.getBottom() - 1)),
                          cropped->getFullRect(), 0);
            // Released after the resampling has read it and before the owner is called, so
            // getPicture() gives null inside cropApplied(). The controller must outlive that call,
            // because closeAndDelete() follows.
            picture = nullptr;
            callback->cropApplied (*this, std::move (cropped));
        }
    }

    closeAndDelete();
}
