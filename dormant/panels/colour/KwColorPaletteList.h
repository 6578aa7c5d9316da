#pragma once

#include "panels/ColorHistoryStore.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"

#include <vector>

class KwPanelComponent;
class KwScroller;

/** Told which palette the user chose in a KwColorPaletteList. */
class KwColorPaletteListCallback
{
public:
    virtual ~KwColorPaletteListCallback() = default;
    /** @param name     the palette's file name without extension
        @param colours  its colours (empty for a file that could not be read)
    */
    virtual void paletteChosen (juce::String name, std::vector<ColorWord> colours) { (void) name; (void) colours; }
};

/** The palette browser "Color Palette Presets": slides in over the effect-panel area
    ("effectControlComponent") and shows every saved palette that has a thumbnail as a picture with
    its name, two per row. A click on a thumbnail hands that palette to the callback and closes the
    browser; the badge on a thumbnail deletes that palette (the one shown, even when the folder
    changed meanwhile) and the grid is rebuilt 300 ms later. "Close", or a click outside while it
    is modal, closes it; it deletes itself 400 ms after closing starts.

    Create it with new and call showPalettes; never delete it yourself. Message thread only.
*/
class KwColorPaletteList : public KwComponent,
                           public juce::Button::Listener,
                           public juce::MultiTimer
{
public:
    enum TimerIds { slideInTimer = 50, deleteTimer = 200, rebuildTimer = 300 };

    /** @param folder  the palette folder (ColorPaletteFiles::getPaletteFolder) */
    explicit KwColorPaletteList (const juce::File& folder);
    ~KwColorPaletteList() override;

    virtual juce::Array<juce::File> listPaletteFiles();
    virtual void loadPalettes();
    virtual std::vector<ColorWord> readPaletteFile (const juce::File& file);
    /** Deletes the palette shown at index; true when both files are gone (a rebuild follows). */
    virtual bool deletePalette (int index);
    virtual void showPalettes (KwColorPaletteListCallback* callback);
    virtual void rebuildList();
    virtual void buildGrid();

    /** Slides the browser out, ends its modal state and deletes it 400 ms later. */
    void closeBrowser();

    void inputAttemptWhenModal() override;
    void buttonClicked (juce::Button* button) override;
    void timerCallback (int timerId) override;
    void update() override {}

    /** Cell edge and gap for a scroller width: cell = (width - 16) / 2 - 12, gap = (width - 2 cell) / 3. */
    static void gridMetrics (int scrollerWidth, int& cellSize, int& gap) noexcept;

    const std::vector<juce::Button*>& getPaletteButtons() const noexcept { return paletteButtons; }
    const std::vector<juce::Button*>& getDeleteBadges() const noexcept { return deleteBadges; }
    const juce::StringArray& getPaletteNames() const noexcept { return paletteNames; }
    const juce::Array<juce::File>& getPalettePaths() const noexcept { return palettePaths; }
    KwScroller* getScroller() const noexcept { return scroller; }
    juce::Component* getGrid() const noexcept { return grid; }
    juce::Button* getCloseButton() const noexcept { return closeButton; }
    EaseComponentAnimator& getAnimator() noexcept { return animator; }
    int getCellSize() const noexcept { return cellSize; }

private:
    juce::File folder;
    std::vector<std::vector<ColorWord>> paletteColours;
    juce::StringArray paletteNames;
    juce::Array<juce::File> palettePaths;
    EaseComponentAnimator animator;
    KwPanelComponent* panel = nullptr;            // child
    KwComponent* insideContainer = nullptr;       // child
    KwColorPaletteListCallback* callback = nullptr;
    int cellSize = 0;
    KwScroller* scroller = nullptr;               // child of insideContainer
    juce::Component* grid = nullptr;              // viewed by the scroller
    juce::Button* closeButton = nullptr;          // child
    int savedScrollY = 0;
    bool closing = false;
    std::vector<juce::Button*> paletteButtons;
    std::vector<juce::Button*> deleteBadges;
    std::vector<std::unique_ptr<juce::Button>> ownedBadges;   // children of the thumbnail buttons, which do not delete them

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorPaletteList)
};
