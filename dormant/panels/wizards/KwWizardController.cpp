/*
 * Implements two click-to-close picture pages that share one closing routine, closePage.
 * KwWizardController dims its whole area and centres the picture at half size, while
 * KwSingleWizardController stretches the picture over its own bounds. Either page deletes itself
 * on closing, so it must be created with new, and a caller must not touch it after close returns.
 */
#include "dormant/panels/wizards/KwWizardController.h"

#include "widgets/KwWorkspaceController.h"

namespace
{
    /** Leaves the modal state, takes the page off its parent and deletes it. */
    void closePage (juce::Component* page)
    {
        // The workspace controller ends its modal state first. JUCE's own state is then left only
        // if the page is still modal, and passing false also finds a page lying beneath another
        // modal component. Deletion comes last because each earlier step needs the live page.
        if (auto* controller = KwWorkspaceController::getInstance())
            controller->endModal (page);
        if (page->isCurrentlyModal (false))
            page->exitModalState (0);
        if (auto* parent = page->getParentComponent())
            parent->removeChildComponent (page);
        delete page;
    }
}

KwWizardController::KwWizardController (const juce::Image& p) : picture (p) {}

KwWizardController::~KwWizardController()
{
    deleteOwnedChildren();
}

void KwWizardController::setPicture (const juce::Image& newPicture)
{
    picture = newPicture;
    repaint();
}

juce::Rectangle<int> KwWizardController::pictureArea (int w, int h, int pw, int ph) noexcept
{
    // Integer halves round down. In a 1000 x 800 page, a 401 x 300 picture becomes 200 x 150 and
    // is placed at (400, 325).
    const int dw = pw / 2, dh = ph / 2;
    return { w / 2 - dw / 2, h / 2 - dh / 2, dw, dh };
}

void KwWizardController::close()
{
    closePage (this);
}

void KwWizardController::mouseDown (const juce::MouseEvent&)
{
    close();
}

void KwWizardController::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 195));

    const auto area = pictureArea (getWidth(), getHeight(), picture.getWidth(), picture.getHeight());
    g.setOpacity (1.0f);
    if (picture.isValid() && ! area.isEmpty())
        g.drawImage (picture, area.toFloat(), juce::RectanglePlacement::stretchToFit);

    // Drawn after the picture so that the frame, 5 pixels thick and centred on the edge, covers
    // the picture's border.
    g.setColour (juce::Colour (150, 150, 150));
    g.drawRoundedRectangle (area.toFloat(), 7.0f, 5.0f);
}

//==============================================================================
KwSingleWizardController::KwSingleWizardController (const juce::Image& p) : picture (p) {}

KwSingleWizardController::~KwSingleWizardController() = default;

void KwSingleWizardController::setPicture (const juce::Image& newPicture)
{
    picture = newPicture;
    repaint();
}

void KwSingleWizardController::close()
{
    closePage (this);
}

void KwSingleWizardController::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends the release to the component that was pressed, so dragging off the page before
    // letting go leaves it open.
    if (getLocalBounds().contains (e.getPosition()))
        close();
}

void KwSingleWizardController::paint (juce::Graphics& g)
{
    if (picture.isValid())
        g.drawImage (picture, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void KwSingleWizardController::inputAttemptWhenModal()
{
    // Asynchronously, so the framework's handling of the click outside is not cut short.
    juce::Component::SafePointer<KwSingleWizardController> safeThis (this);
    juce::MessageManager::callAsync ([safeThis]
    {
        // The page may already have been deleted when this message runs; the safe pointer is then
        // null and nothing happens.
        if (auto* page = safeThis.getComponent())
            page->close();
    });
}
