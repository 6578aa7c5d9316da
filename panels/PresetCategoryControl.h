#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ColorComponent;
class PresetSegmentController;

/** Told when the user picks a tile of a PresetSegmentController. */
class PresetSegmentControllerCallback
{
public:
    /** @param index   the tile's index (0-based, order of adding)
        @param source  the reporting control
        @param tile    the clicked tile
    */
    virtual void tileChosen (int index, PresetSegmentController* source, juce::Button* tile)
    {
        (void) index; (void) source; (void) tile;
    }

protected:
    ~PresetSegmentControllerCallback() = default;
};

/** A row of picture tiles with captions of which exactly one is selected: the effect types (and,
    in products with several categories, the categories) across the top of the style browser.

    The selected tile shows its pressed picture in every state, its caption in
    selectedCaptionColour, and ignores clicks; a click on another tile selects it and reports it
    once through callback. Build it with addTile calls, then layoutTiles (which selects tile 0).
    The tiles live in a transparent strip, centred in the control when centred is set.
    Message thread only.
*/
class PresetSegmentController : public juce::Component,
                                public juce::Button::Listener
{
public:
    PresetSegmentController();
    ~PresetSegmentController() override;

    /** Appends a tile (shown after layoutTiles). Every tile is half as wide as the first tile's
        normal picture and as high as the control is now; the pictures are stretched to it.
    */
    void addTile (const juce::Image& normal, const juce::Image& over, const juce::Image& down, const juce::String& caption);

    /** Places the tiles side by side in a new strip (named by index: "0", "1", ...), adds their
        captions and selects tile 0.
    */
    void layoutTiles();

    /** Selects tile index without reporting it; an index outside the tiles changes nothing. */
    void selectTile (int index);

    /** The selected tile's index, or -1 before layoutTiles. */
    int getSelectedIndex() const noexcept;
    juce::Button* getSelectedTile() const noexcept;
    int getNumTiles() const noexcept { return (int) tiles.size(); }
    juce::ImageButton* getTile (int index) const noexcept;
    /** The caption label of tile index, or null. */
    juce::Label* getCaption (int index) const noexcept;
    int getTileWidth() const noexcept { return tileWidth; }
    int getTileHeight() const noexcept { return tileHeight; }
    /** The component holding the tiles (null before layoutTiles). */
    juce::Component* getStrip() const noexcept;

    /** Reports a click on an unselected tile while enabled. */
    void buttonClicked (juce::Button* button) override;
    /** The framework's enabling; clicks are ignored while disabled. */
    void setEnabled (bool shouldBeEnabled);
    void enablementChanged() override { enabled = isEnabled(); }
    void paint (juce::Graphics&) override {}

    bool centred = true;
    juce::Colour selectedCaptionColour { juce::Colours::white };
    juce::Colour normalCaptionColour { juce::Colour (200, 200, 200) };
    PresetSegmentControllerCallback* callback = nullptr;   ///< not owned

private:
    struct TilePictures
    {
        juce::Image normal, over, down;
    };

    class Tile;

    void setTilePictures (Tile& tile, const TilePictures& pictures);

    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<std::unique_ptr<Tile>> pendingTiles;   ///< added, not yet laid out
    std::vector<Tile*> tiles;                          ///< every tile, in order
    Tile* selectedTile = nullptr;
    TilePictures saved;                                ///< the selected tile's own pictures
    std::unique_ptr<ColorComponent> strip;
    bool enabled = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSegmentController)
};
