/*
 * Assembles a framed panel from pictures that stretch with it. buildPanel puts one full-size
 * container on the panel and fills it with bands, insets and the dark centre; buildTitleBar adds
 * the top band there but puts the title label on the panel itself. setTitle may come before or
 * after building. Positions are expressions read against the parent: a 400 x 150 panel has its
 * title band at 0 to 27, its body at 27 to 123 and its bottom band at 123 to 150.
 */
#include "widgets/KwPanelComponent.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/HorizontalTileComponent.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwDeleteChildrenComponent.h"
#include "widgets/KwImageComponent.h"

namespace
{
    std::unique_ptr<HorizontalTileComponent> makeBand (const char* left, const char* middle, const char* right)
    {
        return std::make_unique<HorizontalTileComponent> (getInterfaceImage (left), getInterfaceImage (middle),
                                                          getInterfaceImage (right));
    }

    // Adds first and places second, because the parent terms in the expression need a parent. The
    // container keeps the ownership; the reference is for further setup.
    template <typename Child>
    Child& addPlaced (KwDeleteChildrenComponent& container, std::unique_ptr<Child> child, const juce::String& bounds)
    {
        auto* added = container.addOwnedChild (std::move (child));
        setBoundsExpression (*added, bounds);
        return *added;
    }

    std::unique_ptr<KwImageComponent> makeInset (const char* componentName, const char* pictureName)
    {
        auto inset = std::make_unique<KwImageComponent> (componentName);
        inset->setImage (getInterfaceImage (pictureName), juce::RectanglePlacement::stretchToFit);
        return inset;
    }
}

KwPanelComponent::KwPanelComponent (bool shouldReserveFooter)
    : KwComponent (juce::String()), reserveFooter (shouldReserveFooter)
{
}

KwPanelComponent::~KwPanelComponent()
{
    deleteOwnedChildren();
}

void KwPanelComponent::buildPanel()
{
    auto* container = addOwnedChild (std::make_unique<KwDeleteChildrenComponent> ("mainContainer"));
    setBoundsExpression (*container, "0,0, left + parent.width, top + parent.height");

    buildTitleBar (*container);

    auto& body = addPlaced (*container, makeBand ("ui_bpanel-left", "ui_bpanel-center", "ui_bpanel-right"),
                            "0, 27, left + parent.width, top + parent.height - 27 - 27");
    body.setOpaque (true);

    auto& bottom = addPlaced (*container, makeBand ("ui_rpanel-bottom-left", "ui_rpanel-bottom-center", "ui_rpanel-bottom-right"),
                              "0, parent.height - 27, left + parent.width, top+27");
    bottom.setOpaque (true);

    addPlaced (*container, makeInset ("topInsetImgComp", "ui_inset-rpanel-top"),
               "3, 30, left+parent.width - 6, top+27");

    // Appended to the height of both the inset and the fill, so they end together: in a 150-high
    // panel at 123, or at 113 with the footer kept free.
    const juce::String footer (reserveFooter ? " - 10" : "");
    addPlaced (*container, makeInset ("centerInsetImgComp", "ui_inset-rpanel-center"),
               "3, 27, left+parent.width - 6, top+parent.height - 27 - 27" + footer);

    // Added after the inset and starting at 5 against its 3, so 2 pixels of the inset stay visible
    // at the left and right.
    auto fill = std::make_unique<ColorComponent>();
    fill->colour = juce::Colour (32, 32, 32);
    fill->setOpaque (true);
    addPlaced (*container, std::move (fill), "5, 27, left+parent.width - 10, top+parent.height - 27 - 27" + footer);
}

void KwPanelComponent::buildTitleBar (juce::Component& container)
{
    auto band = makeBand ("ui_rpanel-top-left", "ui_rpanel-top-center", "ui_rpanel-top-right");
    // Both container kinds have their own addOwnedChild, hence the two casts. With another kind
    // the band is deleted on return, and the title label is still made.
    if (auto* owningContainer = dynamic_cast<KwDeleteChildrenComponent*> (&container))
        addPlaced (*owningContainer, std::move (band), "0, 0, left+parent.width, top+27");
    else if (auto* kitContainer = dynamic_cast<KwComponent*> (&container))
        setBoundsExpression (*kitContainer->addOwnedChild (std::move (band)), "0, 0, left+parent.width, top+27");
    else
        jassertfalse; // the band must go into a container that owns its children

    // Takes the stored title, so one set before building shows up. The label's size precedes its
    // expression, which reads the label's own width: in a 400-wide panel x is 200 - 95 = 105.
    titleLabel = addOwnedChild (std::make_unique<juce::Label> ("KwPanelComponentTitleLabel", title));
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    titleLabel->setSize (190, 23);
    setBoundsExpression (*titleLabel, "(parent.width / 2) - (width / 2), 3, left + 190, top + 23");
    titleLabel->setJustificationType (juce::Justification::centred);
}

void KwPanelComponent::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    if (titleLabel != nullptr)
        titleLabel->setText (title, juce::sendNotification);
}

//==============================================================================
KwDialogPanelComponent::KwDialogPanelComponent()
    : KwPanelComponent (false)
{
}

KwDialogPanelComponent::~KwDialogPanelComponent()
{
    deleteOwnedChildren();
}

// The band belongs to the panel itself, not to the container, so when added after buildPanel it
// lies in front of the title band.
void KwDialogPanelComponent::buildPlainTopBand()
{
    auto band = makeBand ("ui_inset-rpanel-center", "ui_inset-rpanel-center", "ui_inset-rpanel-center");
    setBoundsExpression (*addOwnedChild (std::move (band)), "0, 0, left+parent.width, top+27");
}
