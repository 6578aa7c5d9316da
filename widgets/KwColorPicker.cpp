/*
 * Draws a colour chip, opens its selector in a call-out box, and builds the captioned row that
 * ties a chip to four bytes of its owner. A click runs openCallOutBox, which lends the selector to
 * a new box and starts listening; takeDownCallOutBox undoes that on every way of closing. Slider
 * moves and canvas picks both end in changeListenerCallback, which stores the colour, writes the
 * bound bytes and then tells the callback. Colours set from outside go through setColor, which
 * notifies nobody, so a model refresh cannot loop back as a change.
 */
#include "widgets/KwColorPicker.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwSliderLookAndFeel.h"
#include "widgets/KwWorkspaceController.h"

KwColorSelector::KwColorSelector (bool showAlpha)
    : juce::ColourSelector (juce::ColourSelector::showColourAtTop | juce::ColourSelector::showSliders
                                | juce::ColourSelector::showColourspace
                                | (showAlpha ? juce::ColourSelector::showAlphaChannel : 0),
                            4, 0)
{
    const char* const names[] = { "Red", "Green", "Blue", "Alpha" };
    int index = 0;
    for (auto* slider : getSliders())
    {
        // Relies on the framework adding its sliders in channel order. Without alpha there are
        // three and "Alpha" goes unused; the limit of 3 keeps the index inside the table if more
        // sliders turn up.
        slider->setName (names[juce::jmin (index++, 3)]);
        slider->setTextBoxStyle (juce::Slider::TextBoxLeft, false, 40, 20);
    }
}

juce::Array<juce::Slider*> KwColorSelector::getSliders() const
{
    juce::Array<juce::Slider*> found;
    for (auto* child : getChildren())
        if (auto* slider = dynamic_cast<juce::Slider*> (child))
            found.add (slider);
    return found;
}

//==============================================================================
KwColorPicker::KwColorPicker (const juce::String& name, juce::Colour initialColour, juce::Colour border)
    : juce::Button (name), colour (initialColour), borderColour (border)
{
    addListener (this);
    makeSelector();
    repaint();
}

KwColorPicker::~KwColorPicker()
{
    // A chip that goes while its box is open ends the box's modal state first, or the workspace
    // would stay held by a box that no longer exists.
    if (callOutBox != nullptr)
    {
        // With the receiver cleared, closing does not come back through controlChanged, so the box
        // is taken down once, by the call below. It cannot be left to the members: they are
        // destroyed in reverse order, and the selector would go before the box that borrows it.
        callOutBox->receiver = nullptr;
        callOutBox->requestClose();
        takeDownCallOutBox();
    }
    removeListener (this);
}

// Replaces the selector and deletes the previous one, so no box may be open around it. The new one
// starts from the stored colour, silently.
void KwColorPicker::makeSelector()
{
    selector = std::make_unique<KwColorSelector> (showAlpha);
    selector->setLookAndFeel (&KwSliderLookAndFeel::getShared());
    selector->setCurrentColour (colour, juce::dontSendNotification);
}

void KwColorPicker::setColor (KwArgbBytes argb)
{
    if (! enabled)
        return;
    colour = fromBytes (argb);
    selector->setCurrentColour (colour, juce::dontSendNotification);
    repaint();
}

void KwColorPicker::setShowAlpha (bool shouldShowAlpha)
{
    // Without this check, setting the same value again would needlessly close and reopen an open
    // box.
    if (shouldShowAlpha == showAlpha)
        return;
    showAlpha = shouldShowAlpha;

    // The framework's selector fixes its sliders when it is built, so a new one is made; an open
    // box is opened again around it, the workspace held modal as before.
    const bool wasOpen = callOutBox != nullptr;

    // The box must go before makeSelector deletes the selector it shows. Taking it down also
    // delivers a queued pick, so the new selector starts from the latest colour.
    if (wasOpen)
    {
        callOutBox->receiver = nullptr;
        callOutBox->requestClose();
        takeDownCallOutBox();
    }

    makeSelector();

    if (wasOpen)
        openCallOutBox();

    repaint();
}

void KwColorPicker::setPickerEnabled (bool shouldBeEnabled)
{
    enabled = shouldBeEnabled;
    repaint();
}

void KwColorPicker::update()
{
    if (boundColour != nullptr)
        setColor ({ boundColour[0], boundColour[1], boundColour[2], boundColour[3] });
}

juce::Colour KwColorPicker::fillColour (juce::Colour stored, bool withAlpha) noexcept
{
    // Only the painted colour is made opaque; the stored alpha stays and shows again once alpha is
    // switched on.
    return withAlpha ? stored : stored.withAlpha ((juce::uint8) 255);
}

KwArgbBytes KwColorPicker::toBytes (juce::Colour c) noexcept
{
    return { c.getAlpha(), c.getRed(), c.getGreen(), c.getBlue() };
}

juce::Colour KwColorPicker::fromBytes (KwArgbBytes argb) noexcept
{
    return juce::Colour (argb[1], argb[2], argb[3], argb[0]);
}

KwArgbBytes KwColorPicker::reportedBytes (juce::Colour c, bool withAlpha) noexcept
{
    auto bytes = toBytes (c);
    if (! withAlpha)
        bytes[0] = 255;
    return bytes;
}

juce::Point<float> KwColorPicker::toPictureCoordinates (juce::Point<float> p, float zoom, juce::Point<float> offset) noexcept
{
    // With zoom 2 and offset (10, 20), canvas point (110, 60) becomes (55 - 5, 30 - 10) = (50,
    // 20).
    return { p.x / zoom - offset.x / zoom, p.y / zoom - offset.y / zoom };
}

bool KwColorPicker::isInsidePicture (juce::Point<float> p, juce::Point<int> size) noexcept
{
    // Written so that a NaN (from a zero zoom) counts as outside.
    return p.x >= 0.0f && p.y >= 0.0f && p.x < (float) size.x && p.y < (float) size.y;
}

void KwColorPicker::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const auto fill = fillColour (colour, showAlpha);
    const int w = getWidth(), h = getHeight();

    if (fill.getAlpha() != 0 || ! showAlpha)
    {
        g.setColour (enabled ? fill : juce::Colour (105, 105, 105));
        g.fillAll();
    }
    else
    {
        g.fillCheckerBoard (juce::Rectangle<float> (-1.0f, -1.0f, (float) w + 1.0f, (float) h + 1.0f),
                            2.0f, 2.0f, juce::Colours::white, juce::Colours::black);
    }

    // The pressed shade is tested first, because the mouse is normally over the chip during a
    // press as well.
    if (isButtonDown)
        g.fillAll (juce::Colour::greyLevel (0.2f).withAlpha (0.35f));
    else if (isMouseOver)
        g.fillAll (juce::Colours::white.withAlpha (0.35f));

    // The black inner line sets the outline off from a fill of similar colour. Beside a black
    // outline it would only look like a border two pixels thick.
    if (borderColour != juce::Colours::black)
    {
        g.setColour (juce::Colours::black);
        g.drawRect (1, 1, w - 2, h - 2, 1);
    }
    g.setColour (borderColour);
    g.drawRect (0, 0, w, h, 1);
}

void KwColorPicker::buttonClicked (juce::Button*)
{
    if (enabled)
        openCallOutBox();
}

void KwColorPicker::openCallOutBox()
{
    if (callOutBox != nullptr)
        return;

    auto* controller = KwWorkspaceController::getInstance();
    juce::Component* parent = controller != nullptr ? controller->getMainWindowComponent() : nullptr;
    // A component without a parent is its own top level, so parent is not null from here on.
    if (parent == nullptr)
        parent = getTopLevelComponent();
    const auto area = parent->getLocalArea (getParentComponent(), getBounds());

    selector->setBounds (0, 0, 300, 300);
    // Added at each opening and removed in takeDownCallOutBox. While the box is closed the chip
    // does not hear its selector.
    selector->addChangeListener (this);
    callOutBox = std::make_unique<KwCallOutBox> (*selector, area, parent == this ? nullptr : parent, false);
    callOutBox->allowCanvasEvents = true;
    callOutBox->receiver = this;

    if (controller != nullptr)
    {
        if (auto* dropper = controller->getCanvasEyeDropper())
            dropper->setMouseUpReceiver (this);
        controller->beginModal (callOutBox.get(), false);
    }
    else
    {
        // Without a controller the box goes modal through the framework directly. This returns at
        // once, and false leaves the keyboard focus where it is.
        callOutBox->enterModalState (false);
    }
}

void KwColorPicker::controlChanged (juce::Component* sender)
{
    // The box touches nothing of itself after telling its receiver: it may go here.
    if (sender != nullptr && sender == callOutBox.get())
        takeDownCallOutBox();
}

// Shared end of the destructor, setShowAlpha and controlChanged. The queued change has to be
// delivered while the chip still listens, so the callback and the bound bytes can be used in here,
// even during destruction, and must still be valid then.
void KwColorPicker::takeDownCallOutBox()
{
    if (auto* controller = KwWorkspaceController::getInstance())
        if (auto* dropper = controller->getCanvasEyeDropper())
            dropper->setMouseUpReceiver (nullptr);
    // A pick whose change message is still queued (a click just before the close) is not lost.
    selector->dispatchPendingMessages();
    selector->removeChangeListener (this);
    callOutBox.reset();     // takes the selector out again; the chip keeps it
}

void KwColorPicker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (! enabled)
        return;
    colour = selector->getCurrentColour();
    repaint();
    // The bound bytes receive the colour's own alpha, while the callback gets 255 unless alpha is
    // shown. They are written first, so a callback that reads them finds the new colour.
    const auto bytes = toBytes (colour);
    if (boundColour != nullptr)
        std::copy (bytes.begin(), bytes.end(), boundColour);
    if (callback != nullptr)
        callback->colourChanged (this, reportedBytes (colour, showAlpha));
}

void KwColorPicker::canvasMouseUp (juce::Point<float> canvasPosition)
{
    auto* controller = KwWorkspaceController::getInstance();
    auto* dropper = controller != nullptr ? controller->getCanvasEyeDropper() : nullptr;
    if (dropper == nullptr || callOutBox == nullptr)
        return;

    // No picture counts as beside the picture: the click closes the box.
    const auto picturePosition = toPictureCoordinates (canvasPosition, dropper->getZoom(), dropper->getOffset());
    // Closing may come back through controlChanged and delete the box, so nothing after this
    // touches callOutBox.
    if (! isInsidePicture (picturePosition, dropper->getPictureSize()))
        callOutBox->requestClose();

    const auto pixel = dropper->getPixelAt (canvasPosition);
    // A pixel with alpha 0 is no pick and leaves the colour alone. Any other goes through the
    // selector, so its sliders follow and the chip hears of it as it would of a slider move.
    if (pixel[0] != 0)
        selector->setCurrentColour (fromBytes (pixel), juce::sendNotification);
}

//==============================================================================
KwLabelColorPicker::KwLabelColorPicker (const juce::String& name, const juce::String& caption, std::uint8_t* bound)
    : KwComponent (name), boundColour (bound)
{
    setSize (190 + 23 + 6, 35);

    auto captionLabel = std::make_unique<juce::Label> ("KwLabelColorPickerLabel", caption);
    captionLabel->setFont (juce::Font (12.0f, juce::Font::plain));
    captionLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    captionLabel->setJustificationType (juce::Justification::centredRight);
    captionLabel->setInterceptsMouseClicks (false, false);

    // The caption ends 3 pixels before the chip and may use the whole row to its left: in a
    // narrow row ("Background Color" in 120 pixels) it would otherwise be cut at the row's edge.
    captionLabel->setBorderSize (juce::BorderSize<int> (1, 0, 1, 0));
    label = addOwnedChild (std::move (captionLabel));
    // At the initial width of 219 the caption ends at 219 - 22 - 5 = 192 and the chip starts at
    // 219 - 24 = 195, which gives the gap of 3. Both expressions use parent.width, so they are set
    // after the child has been added.
    setBoundsExpression (*label, "0, 0, parent.width - (23  - 1) - 5, top + 23");

    auto chip = std::make_unique<KwColorPicker> (name + "Color", juce::Colours::white, juce::Colours::white);
    chip->callback = this;
    picker = addOwnedChild (std::move (chip));
    setBoundsExpression (*picker, "parent.width - 23 - 1, 0, left + 23, top + 23");
    // Replaces the initial white with the bound colour; with nothing bound the chip stays white.
    // It needs picker to be set already.
    update();
}

KwLabelColorPicker::~KwLabelColorPicker()
{
    // Deleting a chip whose box is open can still deliver a last colourChanged to this row, so the
    // children go while the row's own fields exist.
    deleteOwnedChildren();
}

void KwLabelColorPicker::update()
{
    if (boundColour != nullptr)
        picker->setColor ({ boundColour[0], boundColour[1], boundColour[2], boundColour[3] });
    picker->repaint();
}

void KwLabelColorPicker::colourChanged (KwColorPicker*, KwArgbBytes argb)
{
    // The alpha byte counts too: bound bytes 0, 10, 20, 30 differ from a report of 255, 10, 20,
    // 30, so they are overwritten and the receiver is told.
    if (boundColour == nullptr || std::equal (argb.begin(), argb.end(), boundColour))
        return;
    std::copy (argb.begin(), argb.end(), boundColour);
    if (receiver != nullptr)
        receiver->controlChanged (this);
    // Comes after the receiver, so the chip shows the bytes as the receiver left them, for
    // instance if it adjusted them.
    update();
}

void KwLabelColorPicker::buttonClicked (juce::Button*)
{
    if (receiver != nullptr)
        receiver->controlChanged (this);
}
