/*
 * Runs a row of image tiles in which one is selected at a time. addTile() collects tiles in
 * pendingTiles, layoutTiles() hands them over to the strip and selects the first, and a click goes
 * through buttonClicked() to selectTile() and then to the callback. The vector of raw pointers
 * keeps the order throughout, while ownership moves from pendingTiles to the strip. The control
 * needs its height before addTile() is called, because the tile height is taken from it there.
 */
#include "panels/PresetCategoryControl.h"

#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"

/** One tile: an image button carrying its caption label. */
class PresetSegmentController::Tile : public juce::ImageButton
{
public:
    Tile() : juce::ImageButton ("newButton")
    {
        caption.setName ("KwTiledButtonsLabel");
        caption.setComponentID ("KwTiledButtonsLabel");
        caption.setInterceptsMouseClicks (false, false);
        caption.setJustificationType (juce::Justification::centred);
        caption.setFont (juce::Font (13.0f));

        // A click chooses a type; the keyboard stays with the workspace, where commands are heard.
        setMouseClickGrabsKeyboardFocus (false);
        setWantsKeyboardFocus (false);
    }

    // The caption is a member, so it is detached here rather than deleted as a child.
    ~Tile() override { removeAllChildren(); }

    void resized() override
    {
        juce::ImageButton::resized();
        caption.setBounds (getLocalBounds().withSizeKeepingCentre (190, 23));
    }

    juce::Label caption;
    juce::String captionText;
};

PresetSegmentController::PresetSegmentController() = default;

PresetSegmentController::~PresetSegmentController()
{
    // Has to run while the tiles still exist, since strip.reset() below deletes the laid-out ones.
    for (auto* tile : tiles)
        tile->removeListener (this);

    // The strip owns the laid-out tiles (kit rule: a kit component deletes its children).
    removeAllChildren();
    strip.reset();
    pendingTiles.clear();
}

void PresetSegmentController::setTilePictures (Tile& tile, const TilePictures& pictures)
{
    // The pictures are scaled to the tile without keeping their proportions. The last argument is
    // the hit-test threshold: where the shown picture is less than about half opaque, a click
    // misses the tile.
    tile.setImages (false, true, false,
                    pictures.normal, 1.0f, juce::Colours::transparentBlack,
                    pictures.over, 1.0f, juce::Colours::transparentBlack,
                    pictures.down, 1.0f, juce::Colours::transparentBlack, 0.5f);
}

void PresetSegmentController::addTile (const juce::Image& normal, const juce::Image& over,
                                       const juce::Image& down, const juce::String& caption)
{
    auto tile = std::make_unique<Tile>();
    setTilePictures (*tile, { normal, over, down });
    tile->captionText = caption;
    tiles.push_back (tile.get());
    pendingTiles.push_back (std::move (tile));

    // Taken from the first tile each time, with integer division: a normal picture 301 wide gives
    // tiles of 150.
    tileWidth = tiles.front()->getNormalImage().getWidth() / 2;
    tileHeight = getHeight();
}

void PresetSegmentController::layoutTiles()
{
    if (strip == nullptr)
    {
        strip = std::make_unique<ColorComponent>();
        strip->colour = juce::Colours::transparentBlack;
        addAndMakeVisible (*strip);
    }

    const auto stripWidth = juce::String (tileWidth * (int) tiles.size());
    setBoundsExpression (*strip, "0, 0, left + " + stripWidth + ", top + parent.height");

    int x = 0;

    for (size_t i = 0; i < tiles.size(); ++i)
    {
        auto* tile = tiles[i];
        // buttonClicked() reads the index back from this name, so nothing else may rename the
        // tile.
        tile->setName (juce::String ((int) i));
        tile->setBounds (x, 0, tileWidth, tileHeight);
        tile->removeListener (this);
        tile->addListener (this);

        if (tile->getParentComponent() != strip.get())
        {
            auto owned = std::find_if (pendingTiles.begin(), pendingTiles.end(),
                                       [tile] (const auto& p) { return p.get() == tile; });

            if (owned != pendingTiles.end())
            {
                strip->addOwnedChild (std::move (*owned));
                pendingTiles.erase (owned);
            }
        }

        tile->caption.setText (tile->captionText, juce::dontSendNotification);
        tile->caption.setColour (juce::Label::textColourId, normalCaptionColour);

        if (tile->caption.getParentComponent() == nullptr)
            tile->addAndMakeVisible (tile->caption);

        tile->caption.setBounds (tile->getLocalBounds().withSizeKeepingCentre (190, 23));
        x += tileWidth;
    }

    // Replaces the left-aligned expression above. Three tiles of 120 make a strip of 360, which in
    // a control 500 wide runs from x 70 to 430.
    if (centred)
        setBoundsExpression (*strip, "(parent.width / 2) - (" + stripWidth + " / 2), 0, left + " + stripWidth + ", top + parent.height");

    selectTile (0);
}

void PresetSegmentController::selectTile (int index)
{
    if (index < 0 || index >= (int) tiles.size() || tiles[(size_t) index]->getParentComponent() == nullptr)
        return;

    // The old tile gets its pictures back before the new one's are saved. Without that order,
    // selecting the same tile twice would save the pressed picture as its normal one.
    if (selectedTile != nullptr)
    {
        setTilePictures (*selectedTile, saved);
        selectedTile->removeListener (this);
        selectedTile->addListener (this);
        selectedTile->caption.setColour (juce::Label::textColourId, normalCaptionColour);
    }

    auto* tile = tiles[(size_t) index];
    saved = { tile->getNormalImage(), tile->getOverImage(), tile->getDownImage() };
    setTilePictures (*tile, { saved.down, saved.down, saved.down });
    tile->repaint();
    tile->caption.setColour (juce::Label::textColourId, selectedCaptionColour);
    // Without a listener the selected tile no longer reports clicks; the branch above registers it
    // again once another tile is chosen.
    tile->removeListener (this);
    selectedTile = tile;
}

int PresetSegmentController::getSelectedIndex() const noexcept
{
    for (size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i] == selectedTile)
            return (int) i;

    return -1;
}

juce::Button* PresetSegmentController::getSelectedTile() const noexcept
{
    return selectedTile;
}

juce::ImageButton* PresetSegmentController::getTile (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) tiles.size()) ? tiles[(size_t) index] : nullptr;
}

juce::Label* PresetSegmentController::getCaption (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) tiles.size()) ? &tiles[(size_t) index]->caption : nullptr;
}

juce::Component* PresetSegmentController::getStrip() const noexcept
{
    return strip.get();
}

void PresetSegmentController::buttonClicked (juce::Button* button)
{
    if (! enabled || button == nullptr)
        return;

    const int index = button->getName().getIntValue();
    // Selected first, so that the callback already sees the new index.
    selectTile (index);

    if (callback != nullptr)
        callback->tileChosen (index, this, button);
}

// Component::setEnabled() is not virtual, so a call through a base pointer bypasses this method
// and reaches the flag through enablementChanged().
void PresetSegmentController::setEnabled (bool shouldBeEnabled)
{
    juce::Component::setEnabled (shouldBeEnabled);
    enabled = shouldBeEnabled;
}
