#include "widgets/KwAlertComponent.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwCaptionedImageButton.h"
#include "widgets/KwDialogArtwork.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwPanelComponent.h"
#include "widgets/KwWorkspaceController.h"

KwAlertPaintComponent::KwAlertPaintComponent() : KwComponent (juce::String()) {}

KwAlertPaintComponent::~KwAlertPaintComponent()
{
    deleteOwnedChildren();
}

void KwAlertPaintComponent::paint (juce::Graphics& g)
{
    g.setOpacity (1.0f);
    g.setColour (juce::Colour (250, 250, 250));
    g.setFont (juce::Font (17.0f, juce::Font::plain));
    g.drawFittedText (text, 0, 0, getWidth(), getHeight(), juce::Justification::topLeft, 8, 1.0f);
}

//==============================================================================
KwAlertComponent::KwAlertComponent (const juce::String& identifier, const juce::String& title,
                                    const juce::String& message, KwControlChangedCallback* alertReceiver)
    : KwComponent (identifier), receiver (alertReceiver)
{
    auto* controller = KwWorkspaceController::getInstance();
    setSize (600, 200);
    if (controller != nullptr)
    {
        controller->getWorkspaceComponent().addAndMakeVisible (this);
        setBoundsExpression (*this, "(parent.width / 2) - (width / 2), -201, left + 600, top + 200");
    }
    else
    {
        setBounds (0, -201, 600, 200);
    }

    auto* panel = addOwnedChild (std::make_unique<KwDialogPanelComponent>());
    setBoundsExpression (*panel, "0, 0, left + parent.width, top + parent.height");
    panel->buildPanel();

    auto icon = std::make_unique<KwImageComponent> (juce::String());
    icon->setImage (KwDialogArtwork::applicationIcon(), juce::RectanglePlacement::stretchToFit);
    setBoundsExpression (*addOwnedChild (std::move (icon)), "20, 55, left + 120, top + 120");

    auto titleLabel = std::make_unique<juce::Label> ("KwAlertLabel", title);
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    titleLabel->setJustificationType (juce::Justification::centred);
    titleLabel->setSize (190, 23);
    setBoundsExpression (*addOwnedChild (std::move (titleLabel)), "(parent.width / 2) - (190 / 2), 35, left + 190, top + 23");

    auto painter = std::make_unique<KwAlertPaintComponent>();
    painter->text = message;
    setBoundsExpression (*addOwnedChild (std::move (painter)), "150, 55, left + parent.width - 150 - 15, top + 90");

    auto button = std::make_unique<KwCaptionedImageButton> ("kwAlertDoneButton", "doneLabel", "OK");
    button->setHalfSizeImages (KwDialogArtwork::blueButton(), KwDialogArtwork::blueButtonPressed());
    button->addListener (this);
    doneButton = addOwnedChild (std::move (button));
    setBoundsExpression (*doneButton, "(parent.width / 2) - (97 / 2), parent.height - 31 - 20, left + 97, top + 31");

    const auto b = getBounds();
    animator.animateComponent (this, b.withY (b.getY() + b.getHeight() - 24), 1.0f, 300, false, 0.0, 0.0, 10);
    startTimer (restTimer, 300);

    if (controller != nullptr)
        controller->beginModal (this, true);
}

KwAlertComponent::~KwAlertComponent()
{
    stopTimer (restTimer);
    stopTimer (doneTimer);
    stopTimer (deleteTimer);
    deleteOwnedChildren();
}

void KwAlertComponent::show (const juce::String& identifier, const juce::String& title,
                             const juce::String& message, KwControlChangedCallback* alertReceiver)
{
    new KwAlertComponent (identifier, title, message, alertReceiver);   // deletes itself
}

void KwAlertComponent::buttonClicked (juce::Button*)
{
    if (dismissing || animator.isAnimating (this))
        return;

    dismissing = true;
    const auto b = getBounds();
    animator.animateComponent (this, b.withY (b.getY() - b.getHeight() - 47), 1.0f, 300, false, 0.0, 0.0, 9);
    startTimer (doneTimer, 300);
    startTimer (deleteTimer, 600);
}

void KwAlertComponent::timerCallback (int timerId)
{
    stopTimer (timerId);
    switch (timerId)
    {
        case restTimer:
            if (getParentComponent() != nullptr && ! dismissing)
                setBoundsExpression (*this, "(parent.width / 2) - (width / 2), -25, left + 600, top + 200");
            break;

        case doneTimer:
            if (auto* controller = KwWorkspaceController::getInstance())
                controller->endModal (this);
            if (receiver != nullptr)
                receiver->controlChanged (this);
            break;

        case deleteTimer:
            doneButton = nullptr;
            deleteOwnedChildren();
            delete this;    // the framework's timer queue allows a timer to be deleted in its callback
            break;

        default:
            break;
    }
}
