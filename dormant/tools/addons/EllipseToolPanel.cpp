/*
 * Builds the captions and buttons of the ellipse tool on its option panel and registers the relay
 * as listener of every button. The component names double as the control names that
 * EllipseAddon::controlChanged compares, so renaming a button disconnects it from its action.
 * Afterwards the add-on only calls showCount, to match the add and remove buttons to the number of
 * ellipses.
 */
#include "dormant/tools/addons/EllipseToolPanel.h"

#include "dormant/tools/addons/AddonControlRelay.h"
#include "dormant/tools/addons/BrushMaskToolPanel.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    std::unique_ptr<juce::ImageButton> makeImageButton (const juce::String& name, const juce::String& picture, const juce::String& tooltip)
    {
        auto button = std::make_unique<juce::ImageButton> (name);
        // The button keeps the size its caller sets, and the images scale to it with their
        // proportions kept. The three states come from one base name: "tool_ellipseadd",
        // "tool_ellipseadd_hover" and "tool_ellipseadd_active".
        button->setImages (false, true, true,
                           getInterfaceImage (picture), 1.0f, juce::Colours::transparentBlack,
                           getInterfaceImage (picture + "_hover"), 1.0f, juce::Colours::transparentBlack,
                           getInterfaceImage (picture + "_active"), 1.0f, juce::Colours::transparentBlack);
        button->setTooltip (tooltip);
        return button;
    }

    std::unique_ptr<KwLabel> makeCaption (const juce::String& name, const juce::String& text, int x, int width)
    {
        auto label = std::make_unique<KwLabel> (name, text);
        BrushMaskToolPanel::styleCaption (*label);
        label->setBounds (x, 2, width, 23);
        return label;
    }

    KwRoundRectangleButton::Look applyLook()
    {
        KwRoundRectangleButton::Look look;
        look.cornerSize = 3;
        // The outline keeps its colour while pressed; only the fill darkens.
        look.outline = juce::Colour (0xffD4C34Fu);
        look.pressedOutline = juce::Colour (0xffD4C34Fu);
        look.fill = juce::Colour (0xffD4C451u);
        look.pressedFill = juce::Colour (0xffC0B03Du);
        return look;
    }
}

EllipseToolPanel::EllipseToolPanel (juce::Component& optionPanel, AddonControlRelay& relayToUse)
    : relay (relayToUse)
{
    // The caption reaches from x 0 to 90 while the add button starts at 52. The button is added
    // later and so lies in front, where it gets the clicks in the shared area; the remove caption
    // and its button overlap in the same way.
    addLabel = makeCaption ("Add Detail", "Add Detail:", 0, 90);
    optionPanel.addAndMakeVisible (*addLabel);

    addButton = makeImageButton ("addEllipseTool", "tool_ellipseadd",
                                 "Add a detail tool ellipse or several. Move and resize each ellipse to the area where fine detail or focus is needed.");
    addButton->setBounds (52, 0, 52, 27);
    addButton->addListener (&relay);
    optionPanel.addAndMakeVisible (*addButton);

    removeLabel = makeCaption ("Delete Detail", "Delete Detail:", 103, 99);
    optionPanel.addAndMakeVisible (*removeLabel);

    removeButton = makeImageButton ("removeEllipseTool", "tool_ellipsedelete", "Use this to delete the detail tool ellipse(s).");
    removeButton->setBounds (167, 0, 50, 27);
    removeButton->addListener (&relay);
    optionPanel.addAndMakeVisible (*removeButton);

    invertButton = std::make_unique<KwRoundRectangleButton> ("invertEllipseButton", "Invert", "Invert the strokes in the image.",
                                                             BrushMaskToolPanel::maskButtonLook());
    invertButton->addListener (&relay);
    optionPanel.addAndMakeVisible (*invertButton);
    // Spans x 220 to 285, starting three pixels after the remove button, which ends at 217.
    setBoundsExpression (*invertButton, "220, 5, left + 65, top+20");

    applyButton = std::make_unique<KwRoundRectangleButton> ("applyButton", "Apply",
                                                            "Apply your ellipse changes to the image. You can also see the changes by changing any other control in the adjust area.",
                                                            applyLook());
    applyButton->addListener (&relay);
    optionPanel.addAndMakeVisible (*applyButton);
    applyButton->setBounds (412, 6, 75, 18);
}

EllipseToolPanel::~EllipseToolPanel()
{
    // The casts give the list one element type, as the buttons are of two classes. The relay has
    // to be alive here. The controls are deleted after this body, and each one leaves the option
    // panel by itself if that still exists.
    for (juce::Button* button : { (juce::Button*) addButton.get(), (juce::Button*) removeButton.get(),
                                  (juce::Button*) invertButton.get(), (juce::Button*) applyButton.get() })
        button->removeListener (&relay);
}

void EllipseToolPanel::showCount (int count, int maximum)
{
    // With a maximum of 4, a count of 0 allows only adding, 1 to 3 allow both, and 4 allows only
    // removing.
    addButton->setEnabled (count < maximum);
    removeButton->setEnabled (count > 0);
}
