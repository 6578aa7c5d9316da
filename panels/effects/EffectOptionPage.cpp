/*
 * Turns an editor's row descriptions into live widgets. The order is startControls, then
 * addControl or addControlPair for the rows, then finishControls to lay the column out.
 * makeControl picks the widget by kind, points it at the editor's value and registers the
 * receiver, and the finished widget is released into the column. Rows with a thumbnail list also
 * pass through attachImageList, which records the list in imageLists. That record serves both
 * directions: a row name finds the list to select in, and a reporting list finds its row name.
 */
#include "panels/effects/EffectOptionPage.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "panels/KwLabelImageListSlider.h"
#include "panels/effects/LayerEditor.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorPicker.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabelSlider.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    using Kind = EffectControl::Kind;

    /** Normal and over show the icon, down its pressed form; opacity 1, no overlay, rescaled
        to the button with the proportions kept.
    */
    void setFlipImages (KwImageButton& button, const char* icon, const char* pressed)
    {
        const auto normal = getInterfaceImage (icon);
        const auto down = getInterfaceImage (pressed);
        button.setImages (false, true, true, normal, 1.0f, {}, normal, 1.0f, {}, down, 1.0f, {});
    }
}

EffectOptionPage::EffectOptionPage (bool scrolling)
    : KwMainTabComponent (scrolling)
{
}

EffectOptionPage::~EffectOptionPage()
{
    // Runs in the body so that the rows go while this class's members still exist.
    deleteOwnedChildren();
}

void EffectOptionPage::deleteAllPageChildren()
{
    // The entries are dropped with the rows they point at; otherwise the vector would keep a null
    // safe pointer for each deleted list.
    imageLists.clear();
    rebuild (5, 3);
}

void EffectOptionPage::startControls (const juce::String& pageTitle)
{
    setTabImages (getInterfaceImage ("icon_tab_adjust"), getInterfaceImage ("icon_tab_adjust_active"),
                  getInterfaceImage ("icon_tab_adjust_active"));
    // The same reset as deleteAllPageChildren, so starting on a page that already has rows does
    // not add to the old ones.
    imageLists.clear();
    rebuild (5, 3);
    setName (pageTitle);
    workspace = KwWorkspaceController::getInstance();
}

void EffectOptionPage::finishControls()
{
    layoutRows();
}

void EffectOptionPage::addControl (const EffectControl& control, LayerEditor& receiver)
{
    // A null widget adds nothing. release gives up ownership, so the column must take the raw
    // pointer.
    if (auto widget = makeControl (control, receiver))
        KwMainTabComponent::addControl (widget.release(), false);
}

void EffectOptionPage::addControlPair (const EffectControl& left, const EffectControl& right, LayerEditor& receiver)
{
    // Both widgets are built before either is released: if one is null, the other is deleted by
    // its unique_ptr and no half pair reaches the column.
    auto a = makeControl (left, receiver);
    auto b = makeControl (right, receiver);

    if (a != nullptr && b != nullptr)
        addPair (a.release(), b.release(), false);
}

void EffectOptionPage::selectImageNamed (const juce::String& rowName, const juce::String& imageName)
{
    // The match is on the list component's own name, so the row widget has to give its list the
    // row's name. There is no early exit: lists that share a name are all selected.
    for (auto& list : imageLists)
        if (list != nullptr && list->getName() == rowName)
            list->selectImageNamed (imageName);
}

juce::String EffectOptionPage::getImageListRowName (const GenericImageList* list) const
{
    // Compares addresses without dereferencing list, so a null or foreign pointer simply finds no
    // match.
    for (auto& known : imageLists)
        if (known != nullptr && known.getComponent() == list)
            return known->getName();

    return {};
}

//==============================================================================
std::unique_ptr<juce::Component> EffectOptionPage::makeControl (const EffectControl& c, LayerEditor& receiver)
{
    // Two widths are in play: segments and the caption button use the controller's width, while
    // the colour row, the picture bar and the button's holder use the page's own.
    const int stackWidth = getController().getWidth();
    juce::Component* popupParent = c.popupInPage ? this : nullptr;

    switch (c.kind)
    {
        case Kind::slider:
        {
            auto row = std::make_unique<KwLabelSlider> (c.name, popupParent, c.caption);
            row->getSlider().boundFloat = c.value;
            row->getSlider().setTooltip (c.tooltip);
            row->addSliderListener (&receiver);
            return row;
        }

        case Kind::segments:
        {
            auto row = std::make_unique<KwLabelSegmentController> (c.name, c.caption, c.index, false);
            row->setSegmentTooltip (c.tooltip);
            // Titles are added in index order, so three titles take indexes 0, 1 and 2.
            // buildButtons comes last, once titles, receiver and size are all in place.
            for (auto& segmentTitle : c.segmentTitles)
                row->addSegments (segmentTitle, 1);
            row->changeReceiver = &receiver;
            row->setSize (stackWidth, c.height);
            row->buildButtons();
            return row;
        }

        case Kind::pictureBar:
            return makePictureBar (c, receiver);

        case Kind::imageListTwoSliders:
        {
            auto row = std::make_unique<KwLabelImageListTwoSliders> (c.name, popupParent, c.caption, c.secondCaption,
                                                                     c.thumbnailGroup, c.listTitle, 0);
            row->getSlider().boundFloat = c.value;
            row->getSlider().setTooltip (c.tooltip);

            // The second slider comes as a pointer and is checked; the first comes as a reference
            // and needs no check.
            if (auto* second = row->getSecondSlider())
            {
                second->boundFloat = c.secondValue;
                second->setTooltip (c.secondTooltip);
            }

            row->addSliderListenerToBoth (&receiver);
            attachImageList (row->getImageList(), c, receiver);
            return row;
        }

        case Kind::imageListSlider:
        {
            auto row = std::make_unique<KwLabelImageListSlider> (c.name, c.caption, c.thumbnailGroup, c.listTitle, c.boundsExpression);
            row->getSlider().boundFloat = c.value;
            row->getSlider().setTooltip (c.tooltip);
            row->addSliderListener (&receiver);
            attachImageList (row->getImageList(), c, receiver);
            return row;
        }

        case Kind::colour:
        {
            auto row = std::make_unique<KwLabelColorPicker> (c.name, c.caption, c.colour);
            row->setSize (getWidth(), c.height);
            row->receiver = &receiver;
            return row;
        }

        case Kind::button:
        {
            // The holder is what the column places, and it has no name. The button inside carries
            // the name and the listener, so a click is reported under c.name.
            auto holder = std::make_unique<KwComponent>();
            holder->setBounds (0, 0, getWidth(), c.height);
            auto* button = holder->addOwnedChild (std::make_unique<KwThreeImageButton> (c.name, c.caption, false));
            // Inset by 5 on the left and narrowed by the same 5, so the right edge stays on the
            // stack's: at a stack width of 256 the button runs from 5 to 256.
            button->setBounds (5, 0, stackWidth - 5, c.height);
            button->setTooltip (c.tooltip);
            button->addListener (&receiver);
            return holder;
        }
    }

    // Each case returns, so this is reached only by a kind outside the enumeration; addControl and
    // addControlPair then add nothing.
    return nullptr;
}

void EffectOptionPage::attachImageList (GenericImageList* list, const EffectControl& c, LayerEditor& receiver)
{
    if (list == nullptr)
        return;

    list->owner = &receiver;
    list->setFullSizeGroup (c.fullSizeGroup);

    if (auto* opener = list->getOpener())
        opener->setTooltip (c.pictureTooltip);

    // Held as a safe pointer, which turns null when the row is deleted; the loops over imageLists
    // test for that.
    imageLists.emplace_back (list);
}

std::unique_ptr<juce::Component> EffectOptionPage::makePictureBar (const EffectControl& c, LayerEditor& receiver)
{
    auto bar = std::make_unique<KwLayoutComponent> (true, false);
    bar->setSize (getWidth(), c.height);

    // Added before the label and buttons so that it lies beneath them, since later siblings paint
    // on top.
    auto* background = bar->addOwnedChild (std::make_unique<KwImageComponent> (juce::String()));
    background->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    background->setImage (getInterfaceImage (barPicture));
    background->setInterceptsMouseClicks (false, false);
    // Right and bottom are given relative to the parent, so the picture keeps covering the bar
    // when the bar changes size.
    setBoundsExpression (*background, "0, 0, left + parent.width, top + parent.height");

    auto* label = bar->addOwnedChild (std::make_unique<KwLabel> (c.labelName, c.caption));
    label->setFont (juce::Font (12.0f));
    label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    label->setJustificationType (juce::Justification::centredLeft);
    // The label spans x 15 to 205 and so overlaps the first button (105 to 131) and most of the
    // second (180 to 206); letting clicks through keeps it from taking theirs.
    label->setInterceptsMouseClicks (false, false);
    label->setBounds (15, 3, 190, 23);

    static const char* const icons[][2] = { { "tool_flip-h", "tool_flip-h-active" }, { "tool_flip-v", "tool_flip-v-active" } };
    static const char* const placements[] = { "105, 2, left + 26, top + 24", "180, 2, left + 26, top + 24" };

    // Bounded by the two entries of icons and placements and by the names given: one name makes
    // just the horizontal flip button, and a third is ignored. A missing tooltip reads as an empty
    // string, as StringArray returns one for an index out of range.
    for (int i = 0; i < 2 && i < c.buttonNames.size(); ++i)
    {
        auto* button = bar->addOwnedChild (std::make_unique<KwImageButton> (c.buttonNames[i]));
        setBoundsExpression (*button, placements[i]);
        button->setTooltip (c.buttonTooltips[i]);
        setFlipImages (*button, icons[i][0], icons[i][1]);
        button->addListener (&receiver);
    }

    return bar;
}
