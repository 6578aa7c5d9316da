/*
 * Shows the palette files of a folder as clickable thumbnails and reports or deletes the one
 * picked. loadPalettes fills three parallel lists, buildGrid writes the list index into the name
 * of each button, and buttonClicked reads it back to find the palette. showPalettes has to run
 * first, because it makes the container that buildGrid and rebuildList fill. Rebuilding and
 * self-deletion run from one-shot timers, so a click handler does not destroy the button it was
 * called for.
 */
#include "dormant/panels/colour/KwColorPaletteList.h"

#include "dormant/panels/colour/ColorPaletteFiles.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/formats/ImageFormats.h"
#include "platform/NativePath.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwPanelComponent.h"
#include "widgets/KwScroller.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    // Searches depth first, the root before its children, and accepts a match on either component
    // ID or name. A null result makes showPalettes fall back to a fixed size without a parent.
    juce::Component* findEffectArea (juce::Component& root)
    {
        if (root.getComponentID() == "effectControlComponent" || root.getName() == "effectControlComponent")
            return &root;
        for (auto* child : root.getChildren())
            if (auto* found = findEffectArea (*child))
                return found;
        return nullptr;
    }

    /** The grid's own component: a plain container whose children the scroller deletes. */
    class PaletteGrid : public juce::Component
    {
    public:
        PaletteGrid() : juce::Component ("insideComponent") {}
    };
}

KwColorPaletteList::KwColorPaletteList (const juce::File& paletteFolder) : folder (paletteFolder) {}

KwColorPaletteList::~KwColorPaletteList()
{
    // Listeners come off first, while the raw button pointers still point at live components.
    for (auto* b : paletteButtons)
        b->removeListener (this);
    for (auto* b : deleteBadges)
        b->removeListener (this);
    if (closeButton != nullptr)
        closeButton->removeListener (this);
    stopTimer (slideInTimer);
    stopTimer (deleteTimer);
    stopTimer (rebuildTimer);
    deleteOwnedChildren();
    // The badges are children of the thumbnails but belong to ownedBadges. A JUCE parent only
    // detaches its children when it dies, so they are freed here, after the thumbnails.
    ownedBadges.clear();
}

// Makes room for two cells and three gaps. A width of 294 gives cell = 278 / 2 - 12 = 127 and gap
// = (294 - 254) / 3 = 13. Below a width of 40 the cell size turns negative.
void KwColorPaletteList::gridMetrics (int width, int& cell, int& gap) noexcept
{
    cell = (width - 16) / 2 - 12;
    gap = (width - 2 * cell) / 3;
}

juce::Array<juce::File> KwColorPaletteList::listPaletteFiles()
{
    return ColorPaletteFiles::listPaletteFiles (folder);
}

std::vector<ColorWord> KwColorPaletteList::readPaletteFile (const juce::File& file)
{
    return ColorPaletteFiles::readPaletteFile (file);
}

// Refills the lists through the virtual listing and reading methods, so a subclass can supply
// both. The three lists must stay the same length and order, since one index addresses them all.
void KwColorPaletteList::loadPalettes()
{
    paletteColours.clear();
    paletteNames.clear();
    palettePaths.clear();
    for (const auto& file : listPaletteFiles())
    {
        // The result is added even when it is empty; skipping it would shift the colours of every
        // later palette against its name.
        paletteColours.push_back (readPaletteFile (file));
        paletteNames.add (file.getFileNameWithoutExtension());
        palettePaths.add (file);
    }
}

bool KwColorPaletteList::deletePalette (int index)
{
    // The file the browser shows at index, not whatever a fresh listing has there now.
    if (! juce::isPositiveAndBelow (index, palettePaths.size()))
        return false;
    if (! ColorPaletteFiles::deletePalette (palettePaths[index]))
        return false;
    // The rebuild is delayed because it deletes the badge whose click is still being handled.
    // Another deletion within the 300 ms restarts the wait, so both share one rebuild.
    startTimer (rebuildTimer, 300);
    return true;
}

void KwColorPaletteList::showPalettes (KwColorPaletteListCallback* newCallback)
{
    callback = newCallback;
    loadPalettes();

    juce::Component* area = nullptr;
    if (auto* controller = KwWorkspaceController::getInstance())
        area = findEffectArea (controller->getWorkspaceComponent());
    if (area != nullptr)
    {
        // The bounds expression refers to the parent, so the browser is added first. It starts
        // just beyond the right edge and stays there until slideInTimer fires.
        area->addAndMakeVisible (this);
        setBoundsExpression (*this, "parent.width, 0, left + parent.width, top+parent.height");
    }
    else
    {
        setSize (300, 600);
    }

    panel = addOwnedChild (std::make_unique<KwPanelComponent> (true));
    setBoundsExpression (*panel, "0, 0, left + parent.width, top + parent.height");
    panel->setTitle ("Color Palette Presets");
    panel->buildPanel();

    insideContainer = addOwnedChild (std::make_unique<KwComponent> ("PanelInsideComponent"));
    // Stops 33 pixels short of the bottom to leave room for the Close button. With a height of 600
    // the container ends at 567 and the button covers 570 to 593.
    setBoundsExpression (*insideContainer, "0, 0, left + parent.width, top + parent.height - 33");

    buildGrid();

    auto close = std::make_unique<KwThreeImageButton> ("closeButton", "Close", false);
    close->addListener (this);
    closeButton = addOwnedChild (std::move (close));
    setBoundsExpression (*closeButton, "(parent.width / 2) - (100 / 2), parent.height - 30, left + 100, top + 23");

    startTimer (slideInTimer, 100);
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->beginModal (this, false);
}

void KwColorPaletteList::buildGrid()
{
    // The browser itself takes no clicks, but its children still do.
    setInterceptsMouseClicks (false, true);

    auto view = std::make_unique<KwScroller> ("ImageListScroller");
    view->setComponentID ("scrollerComponent");
    scroller = insideContainer->addOwnedChild (std::move (view));
    setBoundsExpression (*scroller, "3, 27, left+parent.width - 6, top + parent.height - 27 - 5");
    // The cell size depends on this width, so the browser and insideContainer must have their
    // sizes before this method runs.
    const int width = scroller->getWidth();

    int gap = 0;
    gridMetrics (width, cellSize, gap);
    const int n = paletteNames.size();
    grid = new PaletteGrid();
    // A provisional height that is cut to the rows really used after the loop. The clamp guards
    // against a negative cell size.
    grid->setSize (width, juce::jmax (0, n * cellSize * 2));

    const auto backdropPicture = getInterfaceImage ("shadow-preset");
    const auto deletePicture = getInterfaceImage ("butn_close");
    int x = gap, y = 10;
    bool any = false;
    for (int i = 0; i < n; ++i)
    {
        const auto thumbnail = loadImageFromFile (ColorPaletteFiles::thumbnailFor (palettePaths[i]));
        // A palette without a thumbnail gets no button but keeps its index. If the second of three
        // has none, the buttons are named "0" and "2", so a position in paletteButtons is not a
        // palette index.
        if (! thumbnail.isValid())
            continue;
        any = true;

        auto* backdrop = new juce::ImageComponent();
        backdrop->setImage (backdropPicture, juce::RectanglePlacement::fillDestination);
        backdrop->setInterceptsMouseClicks (false, false);
        // Eight pixels larger than the thumbnail and added before it, so it shows behind the right
        // and bottom edges.
        backdrop->setBounds (x, y, cellSize + 8, cellSize + 8);
        grid->addAndMakeVisible (backdrop);

        auto* button = new juce::ImageButton (juce::String (i));
        button->setImages (true, false, true, thumbnail, 1.0f, {}, thumbnail, 0.7f, {}, thumbnail, 0.7f, {});
        button->setBufferedToImage (true);
        // Has to follow setImages, whose first argument resizes the button to the picture.
        button->setBounds (x, y, cellSize, cellSize);
        button->addListener (this);
        grid->addAndMakeVisible (button);

        ownedBadges.push_back (std::make_unique<juce::ImageButton> (juce::String (i)));
        auto* badge = static_cast<juce::ImageButton*> (ownedBadges.back().get());
        badge->setImages (false, true, true, deletePicture, 0.8f, {}, deletePicture, 0.9f, {}, deletePicture, 1.0f, {});
        badge->setBounds (0, 0, 23, 23);
        badge->addListener (this);
        button->addAndMakeVisible (badge);
        deleteBadges.push_back (badge);

        auto* caption = new juce::Label ("textLabel", NativePath::toDisplayText (paletteNames[i]));
        caption->setFont (juce::Font (12.0f, juce::Font::plain));
        caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        caption->setJustificationType (juce::Justification::centred);
        caption->setMinimumHorizontalScale (0.65f);
        caption->setInterceptsMouseClicks (false, false);
        caption->setBounds (x, y + cellSize + 5, cellSize, 12);
        grid->addAndMakeVisible (caption);

        paletteButtons.push_back (button);
        x += cellSize + gap;
        // Wraps when another cell would not fit. With width 294, cell 127 and gap 13, the second
        // cell starts at 153 and ends at 280; a third would start at 293.
        if (grid->getWidth() < x + cellSize)
        {
            x = gap;
            y += cellSize + gap + 15;
        }
    }
    if (any)
        grid->setSize (width, x != gap ? y + cellSize + gap + 15 : y);

    scroller->horizontalDrag = false;
    scroller->setScrollBarsShown (true, false);
    scroller->setScrollBarThickness (10);
    scroller->setViewedComponent (grid, true);
    grid->addMouseListener (scroller, true);
    // Restored last, once the grid has its final height and is attached to the scroller.
    scroller->setViewPosition (0, savedScrollY);
}

// Saves the scroll position, tears down everything in insideContainer and builds it again from a
// fresh listing. The panel, the Close button and the callback stay as they are.
void KwColorPaletteList::rebuildList()
{
    if (scroller != nullptr)
        savedScrollY = scroller->getViewPositionY();
    for (auto* b : paletteButtons)
        b->removeListener (this);
    for (auto* b : deleteBadges)
        b->removeListener (this);
    paletteButtons.clear();
    deleteBadges.clear();
    while (insideContainer->getNumChildComponents() > 0)
    {
        auto* child = insideContainer->getChildComponent (insideContainer->getNumChildComponents() - 1);
        insideContainer->removeChildComponent (child);
        // removeChildComponent only detaches the child, so it is deleted by hand.
        delete child;
    }
    scroller = nullptr;
    grid = nullptr;
    ownedBadges.clear();
    loadPalettes();
    buildGrid();
}

void KwColorPaletteList::closeBrowser()
{
    // Keeps a second close request from restarting the animation and the delete timer, or ending
    // the modal state twice.
    if (closing)
        return;
    closing = true;
    animator.animateComponent (this, { getWidth() + 1, 0, getWidth(), getHeight() }, 1.0f, 500, false, 0.5, 0.5, 10);
    startTimer (deleteTimer, 400);
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);
}

void KwColorPaletteList::inputAttemptWhenModal()
{
    closeBrowser();
}

void KwColorPaletteList::buttonClicked (juce::Button* button)
{
    if (button == nullptr || closing)
        return;
    // Tested before the name is read, because a name without a number would give index 0, a valid
    // palette.
    if (button == closeButton)
    {
        closeBrowser();
        return;
    }

    const int index = button->getName().getIntValue();
    // A badge has the same name as its thumbnail, so only membership in deleteBadges tells a
    // deletion from a choice.
    if (std::find (deleteBadges.begin(), deleteBadges.end(), button) != deleteBadges.end())
    {
        deletePalette (index);
        return;
    }
    if (! juce::isPositiveAndBelow (index, paletteNames.size()))
        return;
    if (callback != nullptr)
        callback->paletteChosen (paletteNames[index], paletteColours[(size_t) index]);
    closeBrowser();
}

void KwColorPaletteList::timerCallback (int timerId)
{
    // MultiTimer timers repeat, so stopping first makes each one fire once. It also has to come
    // before the branch that deletes this object.
    stopTimer (timerId);
    if (timerId == slideInTimer)
    {
        animator.animateComponent (this, { 0, 0, getWidth(), getHeight() }, 1.0f, 300, false, 0.5, 0.5, 10);
    }
    else if (timerId == deleteTimer)
    {
        if (auto* parent = getParentComponent())
            parent->removeChildComponent (this);
        // No member may be touched after this.
        delete this;
    }
    else if (timerId == rebuildTimer)
    {
        rebuildList();
    }
}
