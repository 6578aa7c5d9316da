/*
 * Runs a drop-down list of font names that shows the chosen name in its own font and limits the
 * height of its menu. Choosing an item changes the NameLabel's text, which calls textLabelChanged
 * to set the font and announceChange; handleAsyncUpdate later reads that flag. showPopup lays the
 * menu in a PopupHost placed by comboPopupHostArea, and popupFinished removes that host before it
 * selects the result.
 */
#include "dormant/tools/widgets/KwComboBox.h"

juce::Rectangle<int> comboPopupHostArea (juce::Rectangle<int> box, juce::Rectangle<int> topLevel,
                                         int menuBorder, int maxMenuHeight)
{
    // The framework keeps 24 pixels of the menu's parent area free; the band reaches one border
    // past the box's edge so that the parent area (band less border) starts exactly there.
    const int wanted = maxMenuHeight + 24 + 2 * menuBorder;
    const int spaceBelow = topLevel.getBottom() - box.getBottom();
    const int spaceAbove = box.getY() - topLevel.getY();

    if (spaceBelow >= wanted - menuBorder || spaceBelow >= spaceAbove)
    {
        // With a border of 2 and a limit of 250, wanted is 278: a box ending at y 124 with ample
        // room below gets a band from 122 to 400, and its inside, 124 to 398, is 274 high.
        const int height = juce::jmin (wanted, juce::jmax (0, spaceBelow) + menuBorder);
        return { topLevel.getX(), box.getBottom() - menuBorder, topLevel.getWidth(), height };
    }
    // A box starting at y 500 gets a band from 224 to 502. The jmax keeps the height from going
    // negative when the box lies past the edge.
    const int height = juce::jmin (wanted, juce::jmax (0, spaceAbove) + menuBorder);
    return { topLevel.getX(), box.getY() + menuBorder - height, topLevel.getWidth(), height };
}

namespace
{
    /** The transparent band the menu lies in: clicks reach only the menu. */
    class PopupHost : public juce::Component
    {
    public:
        PopupHost()
        {
            setName ("KwComboBoxPopupHost");
            setInterceptsMouseClicks (false, true);
        }
    };

    const juce::Colour darkGrey (65, 65, 65);
}

/** The box's text label: the framework box sets its text first whenever it selects an item, so
    the box hears of every selection, whichever call made it.
*/
class KwComboBox::NameLabel : public juce::Label
{
public:
    explicit NameLabel (KwComboBox& owner) : box (owner) {}

    void textWasChanged() override { box.textLabelChanged (*this); }

private:
    KwComboBox& box;
};

/** The box's look, whose text label is a NameLabel. */
class KwComboBox::NamingLookAndFeel : public KwComboBoxLookAndFeel
{
public:
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override
    {
        if (auto* owner = dynamic_cast<KwComboBox*> (&box))
            return new NameLabel (*owner);
        return KwComboBoxLookAndFeel::createComboBoxTextBox (box);
    }
};

KwComboBox::KwComboBox (const juce::String& name)
    : juce::ComboBox (name),
      lookAndFeel (std::make_unique<NamingLookAndFeel>())
{
    lookAndFeel->fontPreviewMode = true;
    lookAndFeel->setColour (juce::PopupMenu::backgroundColourId, darkGrey);
    lookAndFeel->setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (119, 119, 119));
    lookAndFeel->setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    lookAndFeel->setColour (juce::ComboBox::arrowColourId, juce::Colour (180, 180, 180));
    setLookAndFeel (lookAndFeel.get());

    setColour (juce::ComboBox::backgroundColourId, darkGrey);
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::BubbleComponent::backgroundColourId, darkGrey);
}

KwComboBox::~KwComboBox()
{
    // The menu is a child of the host, so it is dismissed before the host is deleted. Its callback
    // may still come later and then finds safeThis null.
    if (popupHost != nullptr)
        juce::PopupMenu::dismissAllActiveMenus();
    hidePopup();
    removePopupHost();
    setLookAndFeel (nullptr);
}

juce::Label* KwComboBox::getTextLabel() const
{
    for (auto* child : getChildren())
        if (auto* textLabel = dynamic_cast<juce::Label*> (child))
            return textLabel;
    return nullptr;
}

void KwComboBox::textLabelChanged (juce::Label& textLabel)
{
    // The id is still the one before this selection.
    announceChange = (int) getSelectedIdAsValue().getValue() != 0;

    const auto text = textLabel.getText();
    const auto family = text.isEmpty() ? juce::Font::getDefaultSansSerifFontName() : text;
    juce::Font font (family, text, 17.0f);
    font.setHorizontalScale (1.0f);
    font.setExtraKerningFactor (0.0f);
    textLabel.setFont (font);
}

void KwComboBox::handleAsyncUpdate()
{
    // Listeners are told only by the base call, so skipping it drops the change. Several
    // selections before this runs give one call, and the flag of the last text change decides.
    if (announceChange)
        juce::ComboBox::handleAsyncUpdate();
}

void KwComboBox::showPopup()
{
    auto* textLabel = getTextLabel();
    if (textLabel == nullptr)
        return;

    // A copy, so that the ticks and the placeholder below don't reach the box's own item list.
    auto menu = *getRootMenu();
    const int selectedId = getSelectedId();
    if (menu.getNumItems() > 0)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();
            if (item.itemID != 0)
                item.isTicked = item.itemID == selectedId;
        }
    }
    else
    {
        menu.addItem (1, getTextWhenNoChoicesAvailable(), false, false);
    }

    auto& lf = getLookAndFeel();
    menu.setLookAndFeel (&lf);

    auto options = juce::PopupMenu::Options().withTargetComponent (this)
                                             .withItemThatMustBeVisible (selectedId)
                                             .withInitiallySelectedItem (selectedId)
                                             .withMinimumWidth (getWidth())
                                             .withMaximumNumColumns (1)
                                             .withStandardItemHeight (juce::jlimit (12, 24, getHeight()));

    // popupHost is overwritten below, so a host left from an earlier menu must be deleted first.
    removePopupHost();
    auto* top = getTopLevelComponent();
    if (top != nullptr && top != this)
    {
        auto host = std::make_unique<PopupHost>();
        host->setBounds (comboPopupHostArea (top->getLocalArea (this, getLocalBounds()), top->getLocalBounds(),
                                             lf.getPopupMenuBorderSize(), maxPopupHeight));
        top->addAndMakeVisible (host.get());
        host->toFront (false);
        options = options.withParentComponent (host.get());
        // The parent doesn't own a child added this way, so the box keeps the duty to delete it;
        // the SafePointer turns null if something else deletes the host first.
        popupHost = host.release();
    }

    menu.showMenuAsync (options, juce::ModalCallbackFunction::create (
        [safeThis = juce::Component::SafePointer<KwComboBox> (this)] (int result)
        {
            if (safeThis != nullptr)
                safeThis->popupFinished (result);
        }));
}

void KwComboBox::popupFinished (int result)
{
    hidePopup();
    removePopupHost();
    // Result 0 means the menu closed without a choice, and the selection stays.
    if (result != 0)
        setSelectedId (result);
}

void KwComboBox::removePopupHost()
{
    delete popupHost.getComponent();
    popupHost = nullptr;
}

void KwComboBox::selectNeighbour (int delta)
{
    const int count = getNumItems();
    int index = getSelectedItemIndex();
    // Walks past disabled items and stops at either end without wrapping: with item 1 disabled, a
    // step of 1 from index 0 selects index 2. With nothing selected the index is -1, so a step of
    // 1 starts at the first item and a step of -1 does nothing.
    for (int step = 0; step < count; ++step)
    {
        index += delta;
        if (index < 0 || index >= count)
            return;
        if (isItemEnabled (getItemId (index)))
        {
            setSelectedId (getItemId (index));
            return;
        }
    }
}

bool KwComboBox::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
    {
        selectNeighbour (-1);
        return true;
    }
    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
    {
        selectNeighbour (1);
        return true;
    }
    return juce::ComboBox::keyPressed (key);
}
