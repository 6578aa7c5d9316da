/*
 * Lets the user draw strokes that erase a copy of a mask, and writes that copy back when Apply is
 * pressed. show() copies the caller's mask, builds the pop-up and lends the copy to the canvas.
 * The canvas records points in its own coordinates, stamps them into the mask at the mask's scale
 * and refreshes its display picture. controlChanged handles the three buttons by name. Closing
 * goes through the holder and ends in inputClosed, where the dialog deletes itself.
 */
#include "dormant/panels/dialogs/KwDrawCanvasDialog.h"

#include "imaging/brushes/BrushDabs.h"
#include "imaging/formats/JuceImageConversion.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwInputCloseComponent.h"
#include "widgets/KwRoundedComponent.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

#include <cstring>

KwDrawOnCanvasComponent::KwDrawOnCanvasComponent (const juce::String& name, KwDrawOnCanvasComponentCallback* cb)
    : KwComponent (name), callback (cb), brush (std::make_unique<KwBrush> (15, 1.0f, 1.0f))
{
    brush->buildDab();
}

KwDrawOnCanvasComponent::~KwDrawOnCanvasComponent()
{
    deleteOwnedChildren();
}

void KwDrawOnCanvasComponent::refreshDisplay()
{
    if (mask != nullptr)
        toImage (*mask, displayImage);
    else
        displayImage = {};
}

void KwDrawOnCanvasComponent::setMask (KwImageAlphaByte* newMask)
{
    // The mask is borrowed, not owned: whoever frees it must call setMask (nullptr) first. Null
    // also drops the display picture.
    mask = newMask;
    refreshDisplay();
    repaint();
}

void KwDrawOnCanvasComponent::setStrokes (const KwDrawnStrokes& newStrokes)
{
    // The strokes are recorded but not stamped, so the mask must already carry their ink for them
    // to be seen.
    strokes = newStrokes;
    if (mask != nullptr)
    {
        refreshDisplay();
        repaint();
    }
}

void KwDrawOnCanvasComponent::clear()
{
    // This wipes the whole mask, including ink it held before the dialog opened. With no mask set,
    // just the stroke list is emptied.
    if (mask != nullptr)
        mask->fill (255);
    strokes.clear();
    if (mask != nullptr)
    {
        refreshDisplay();
        repaint();
    }
}

void KwDrawOnCanvasComponent::setBrushSize (float size)
{
    // The cast drops the fraction: 12.9 gives a brush of 12.
    brush = std::make_unique<KwBrush> ((int) size, 1.0f, 1.0f);
}

int KwDrawOnCanvasComponent::dabWidth()
{
    // The dab is built on demand, because setBrushSize replaces the brush without building one.
    // The fallback width of 1 keeps the step in mouseDrag above zero.
    if (brush->getDab() == nullptr)
        brush->buildDab();
    return brush->getDab() != nullptr ? brush->getDab()->getWidth() : 1;
}

juce::Point<float> KwDrawOnCanvasComponent::toMask (float x, float y) const noexcept
{
    // Float scales: a mask smaller than the area still takes the ink under the pointer.
    if (mask == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return { x, y };
    // Each axis has its own scale. On a canvas 700 wide with a mask 1400 wide, x = 10 becomes 20.
    // The test above avoids a division by zero before the canvas has a size.
    return { x * (float) mask->getWidth() / (float) getWidth(), y * (float) mask->getHeight() / (float) getHeight() };
}

void KwDrawOnCanvasComponent::stamp (const KwStrokePoint& point)
{
    if (mask == nullptr)
        return;
    // The scaling is done on a copy, so the point kept in the stroke list stays in canvas
    // coordinates.
    auto scaled = point;
    const auto p = toMask (point.x, point.y);
    scaled.x = p.x;
    scaled.y = p.y;
    eraseBrushDab (*mask, scaled, *brush, 1.0f);
}

void KwDrawOnCanvasComponent::repaintRegion (const KwFloatRect& rect)
{
    if (mask != nullptr && displayImage.isValid() && ! rect.isEmpty())
    {
        const auto topLeft = toMask (rect.left, rect.top);
        const auto bottomRight = toMask (rect.right, rect.bottom);
        // Rounded outwards with one pixel to spare, so that partly covered edge pixels are
        // refreshed too. With a mask half the canvas width, 15 to 33 becomes 7.5 to 16.5 and then
        // 6 to 18.
        KwFloatRect maskRect (std::floor (topLeft.x) - 1.0f, std::floor (topLeft.y) - 1.0f,
                              std::ceil (bottomRight.x) + 1.0f, std::ceil (bottomRight.y) + 1.0f);
        copyRectToImage (*mask, displayImage, maskRect);
    }
    repaint();
}

void KwDrawOnCanvasComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! enabled)
        return;
    const KwStrokePoint point ((float) e.x, (float) e.y);
    strokes.push_back ({ point });
    stamp (point);
    // Half the dab plus one pixel of margin: a dab 15 wide gives 7 + 1 = 8.
    const int r = dabWidth() / 2 + 1;
    // A new stroke starts a new dirty area; mouseDrag then enlarges it.
    dirtyRect = KwFloatRect ((float) (e.x - r), (float) (e.y - r), (float) (e.x + r), (float) (e.y + r));
    repaintRegion (dirtyRect);
}

void KwDrawOnCanvasComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (! enabled || strokes.empty() || strokes.back().empty())
        return;
    auto& stroke = strokes.back();
    // Measured from the last recorded point, not the last mouse position. A move too short for a
    // step adds no point, but its distance still counts in the next event.
    const auto last = stroke.back();
    const float dx = (float) e.x - last.x, dy = (float) e.y - last.y;
    const float distance = std::sqrt (dx * dx + dy * dy);
    const int width = dabWidth();
    const float step = (float) width / 7.0f;
    const int r = width / 2 + 1;

    if (distance >= step && step > 0.0f)
    {
        // Points are spaced a seventh of the dab apart. A dab 14 wide has a step of 2, so a move
        // of 9 adds points at 2, 4, 6 and 8; the remaining 1 carries over. The test above also
        // rules out dividing by a zero distance.
        const int n = (int) (distance / step);
        const float ux = dx / distance, uy = dy / distance;
        for (int k = 1; k <= n; ++k)
        {
            // Starting from a copy of the last point carries over its other fields; just the
            // position changes.
            auto point = last;
            point.x = last.x + ux * step * (float) k;
            point.y = last.y + uy * step * (float) k;
            stroke.push_back (point);
            stamp (point);
            const KwFloatRect around (point.x - (float) r, point.y - (float) r, point.x + (float) r, point.y + (float) r);
            if (dirtyRect.isEmpty())
                dirtyRect = around;
            else
            {
                dirtyRect.includePoint (around.left, around.top);
                dirtyRect.includePoint (around.right, around.bottom);
            }
        }
        repaintRegion (dirtyRect);
    }
    else
    {
        repaintRegion (KwFloatRect ((float) (e.x - r), (float) (e.y - r), (float) (e.x + r), (float) (e.y + r)));
    }
}

void KwDrawOnCanvasComponent::mouseUp (const juce::MouseEvent&)
{
    if (! enabled)
        return;
    repaint();
    // The callback receives the whole list, earlier strokes included, not just the one that has
    // ended.
    if (callback != nullptr)
        callback->strokeFinished (this, strokes);
}

void KwDrawOnCanvasComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    // Red lies beneath the mask picture and shows where that picture lets it through; without a
    // mask the area is plain red.
    g.fillAll (juce::Colour (0xffff0000));
    if (mask != nullptr && displayImage.isValid())
        g.drawImage (displayImage, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

//==============================================================================
KwDrawCanvasDialogComponent::KwDrawCanvasDialogComponent (KwDrawCanvasDialogCallback* cb)
    : KwComponent ("KwDrawCanvasDialogComponent"), callback (cb)
{
}

KwDrawCanvasDialogComponent::~KwDrawCanvasDialogComponent()
{
    // The buttons and the canvas live inside the holder, so their pointers are good only while it
    // exists. A surviving holder must forget this dialog, and the canvas must let go of the
    // working mask, which is released with it.
    if (auto* holder = holderGuard.getComponent())
    {
        for (auto* b : { applyButton, cancelButton, clearButton })
            if (b != nullptr)
                b->removeListener (this);
        static_cast<KwComponent*> (holder)->setModelInputCallback (nullptr);
        if (canvas != nullptr)
            canvas->setMask (nullptr);
    }
    deleteOwnedChildren();
}

void KwDrawCanvasDialogComponent::setBrushSize (float size)
{
    if (canvas != nullptr)
        canvas->setBrushSize (size);
}

void KwDrawCanvasDialogComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.fillAll (juce::Colours::white);
}

void KwDrawCanvasDialogComponent::show (const KwDrawnStrokes& strokes, KwImageAlphaByte* mask, const juce::String& title)
{
    callerMask = mask;
    // Drawing goes into this copy, so Cancel leaves the caller's mask untouched. The caller's
    // pointer is kept for Apply and must stay valid until then.
    workingMask = mask != nullptr ? KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte (*mask)) : KwRef<KwImageAlphaByte>();

    modalHolder = new KwInputCloseComponent ("kwDrawCanvasDialogComponent");
    holderGuard = modalHolder;
    modalHolder->setModelInputCallback (this);
    if (auto* controller = KwWorkspaceController::getInstance())
    {
        controller->getWorkspaceComponent().addAndMakeVisible (modalHolder);
        // Centres the 800 by 396 box in the space left of the effect controls and above the preset
        // controls. If these begin at 1400 and 900, the box starts at 700 - 400 = 300 and 450 -
        // 198 = 252.
        setBoundsExpression (*modalHolder, "((effectControlComponent.left) / 2) - (800 / 2), ((presetControlComponent.top) / 2) - (396 / 2), left + 800, top + 396");
    }
    // Covers the case without a workspace, and one where the expression has not produced a width.
    if (modalHolder->getWidth() == 0)
        modalHolder->setSize (800, 396);

    KwRoundedComponent::Options options;
    options.topBand = true;
    options.dropShadow = true;
    auto* box = modalHolder->addOwnedChild (std::make_unique<KwRoundedComponent> ("kwDrawCanvasDialogComponentBoxRounded", options));
    setBoundsExpression (*box, "0, 0, left + parent.width, top + parent.height");

    auto label = std::make_unique<juce::Label> ("editorLabel", title);
    label->setFont (juce::Font (16.0f, juce::Font::plain));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, false);
    setBoundsExpression (*box->addOwnedChild (std::move (label)), "((parent.width) / 2) - (100 / 2), 30, left + 100, top + 25");

    canvas = box->addOwnedChild (std::make_unique<KwDrawOnCanvasComponent> ("signatureDrawnComponent", this));
    setBoundsExpression (*canvas, "50, 70, parent.width - 50, top + 250");
    // Strokes go in before the mask: with no mask yet, setStrokes skips its refresh and setMask
    // draws once.
    canvas->setStrokes (strokes);
    canvas->setMask (workingMask.get());

    const auto addButton = [this, box] (const char* name, const char* caption, bool active, int x)
    {
        auto* button = box->addOwnedChild (std::make_unique<KwThreeImageButton> (name, caption, active));
        button->setBounds (x, 330, 72, 26);
        button->setTooltip ("Updates the text on-document.");
        button->addListener (this);
        return button;
    };
    applyButton = addButton ("KwDrawCanvasDialogComponentApplyButton", "Apply", true, 550);
    cancelButton = addButton ("KwDrawCanvasDialogComponentCancelButton", "Cancel", false, 458);
    clearButton = addButton ("KwDrawCanvasDialogComponentClearButton", "Clear", false, 258);
}

void KwDrawCanvasDialogComponent::askToClose()
{
    if (auto* holder = holderGuard.getComponent())
        holder->inputAttemptWhenModal();
}

void KwDrawCanvasDialogComponent::controlChanged (juce::Component* sender)
{
    if (sender == nullptr || canvas == nullptr)
        return;
    const auto name = sender->getName();
    if (name == "KwDrawCanvasDialogComponentClearButton")
    {
        canvas->clear();
    }
    else if (name == "KwDrawCanvasDialogComponentCancelButton")
    {
        // The mask is detached first, so clear() empties the stroke list and does not fill the
        // mask.
        canvas->setMask (nullptr);
        canvas->clear();
        askToClose();
    }
    else if (name == "KwDrawCanvasDialogComponentApplyButton")
    {
        canvas->setMask (nullptr);
        // Copied back row by row, one byte a pixel, and just when both sizes agree; otherwise the
        // caller's mask is left as it was.
        if (callerMask != nullptr && workingMask && callerMask->getWidth() == workingMask->getWidth()
            && callerMask->getHeight() == workingMask->getHeight())
            for (int y = 0; y < callerMask->getHeight(); ++y)
                std::memcpy (callerMask->getRowPointer (y), workingMask->getRowPointer (y), (size_t) callerMask->getWidth());
        if (callback != nullptr)
            callback->strokesApplied (this, canvas->getStrokes());
        // Kept last, after the strokes are handed over, because closing can lead to inputClosed,
        // which deletes this object.
        askToClose();
    }
}

void KwDrawCanvasDialogComponent::inputClosed (KwComponent* closedComponent)
{
    if (closedComponent != holderGuard.getComponent())
        return;
    // The dialog must have been created with new, and no member may be touched after this line.
    delete this;
}
