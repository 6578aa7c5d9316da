/*
 * Builds the panel's component tree once, then passes what the user does in it to the controller
 * behind callback, which decides what a choice leads to. The first buildPanel creates the children
 * and later calls only list presets again, so the parent and callback have to be in place before
 * it. A tile click runs through tileChosen to centreTile, which scrolls the tile into the middle
 * and reports it at once or by timer. slide moves the panel by a relative distance, and
 * timerCallback then pins it with a bounds expression and saves the open state. The child pointers
 * do not own anything and are null until built, which is why so many methods test them.
 */
#include "panels/PresetManager.h"

#include "layers/Layer.h"
#include "panels/PresetManagerPictures.h"
#include "panels/PresetThumbnailFiles.h"
#include "platform/NativePath.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwChildOwnership.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwComponent.h"
#include "widgets/KwPanelComponent.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    // Ids of the one MultiTimer base. timerCallback stops an id before acting on it, so each works
    // as a one-shot timer, and centreTile also uses the two tile ids to tell which row it serves.
    constexpr int closedTimer = 200;
    constexpr int openedTimer = 201;
    constexpr int effectTileTimer = 350;
    constexpr int applicationTileTimer = 351;
    constexpr const char* openedKey = "PresetManagerOpened";
    // Read as left, top, right, bottom: in a parent 600 high the arrow spans 567 to 597, 41 wide,
    // and stays in the corner when the parent is resized.
    constexpr const char* upArrowBounds = "0, parent.height - 33, left + 41, top + 30";

}

PresetManager::PresetManager() = default;

// Shuts down from the outside in: timers and animation first, then the callbacks, then the
// children. The show arrow comes last through its SafePointer, which reads null if the main
// component has already deleted it, so the delete then does nothing.
PresetManager::~PresetManager()
{
    for (int id : { closedTimer, openedTimer, effectTileTimer, applicationTileTimer })
        stopTimer (id);

    animator.cancelAllAnimations();

    // Children report to the browser while they go: nothing of it may be reached from here on.
    for (auto* scroller : { tileScroller, applicationScroller })
        if (scroller != nullptr)
            scroller->callback = nullptr;

    if (imageList != nullptr)
        imageList->callback = nullptr;

    // With tileContainer null, a resized or scrollerVisibleAreaChanged that arrives while the
    // children go skips the tile row.
    leftArrowButton = rightArrowButton = nullptr;
    tileContainer = nullptr;
    deleteChildrenLastFirst (*this);

    // The show arrow lives in the main component; it goes with the browser it reports to.
    delete upArrowButton.getComponent();
}

// Asks the controller anew at each call, so the list follows the current category. Without a
// controller it is empty, and entries may be null, so callers test them.
std::vector<Layer*> PresetManager::prototypes()
{
    return callback != nullptr ? callback->getEffectPrototypes() : std::vector<Layer*>();
}

juce::StringArray PresetManager::getEffectTypeNames()
{
    juce::StringArray names;

    for (auto* prototype : prototypes())
        if (prototype != nullptr)
            names.add (prototype->getTypeDisplayName());

    return names;
}

// True also guarantees a non-null callback, which buildApplicationRow relies on. Kind 7 is ruled
// out before the category names are asked for; with a single category there is nothing to choose
// between, so the row is left out.
bool PresetManager::hasApplicationRow()
{
    if (callback == nullptr || callback->isHostKind (7))
        return false;

    return callback->getCategoryNames().size() >= 2
        && ! callback->isHostKind (2) && ! callback->isHostKind (9) && ! callback->isHostKind (10);
}

// The name is more than a label: the browser listens to the button, and buttonClicked picks the
// action by that name, so renaming a button here disconnects it. The parent owns the button and
// the returned pointer is only for access.
juce::ImageButton* PresetManager::makeButton (juce::Component& parent, const juce::String& name, const juce::Image& normal,
                                              const juce::Image& down, const juce::String& bounds, const juce::String& tooltip)
{
    auto* button = adoptChild (parent, std::make_unique<juce::ImageButton> (name), true, -1);
    // The first flag keeps the button from taking the picture's size; the bounds expression
    // decides it, and the picture is scaled to fit. The normal picture also serves for mouse-over.
    button->setImages (false, true, true,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       normal, 1.0f, juce::Colours::transparentBlack,
                       down, 1.0f, juce::Colours::transparentBlack);
    setBoundsExpression (*button, bounds);
    button->setTooltip (tooltip);
    button->addListener (this);
    return button;
}

//==============================================================================
void PresetManager::buildPanel()
{
    if (imageList != nullptr && effectTiles != nullptr)
    {
        // A tile's component name is read as its index, so a tile named "2" lists the presets of
        // the third prototype. With nothing selected the first one is listed.
        auto* selected = effectTiles->getSelectedTile();
        refreshStripFor (selected != nullptr ? selected->getName().getIntValue() : 0);
        return;
    }

    if (background != nullptr)
        return;   // built already (a refresh before the tiles exist has nothing to show)

    namespace P = PresetManagerPictures;
    const bool hostMode = callback != nullptr && callback->isHostKind (7);
    // Decided once and used for the whole build, so that the offsets, the scroller's insets, the
    // backdrop and the hide arrow's position agree on whether the category row is there.
    const bool applicationRow = hasApplicationRow();
    const juce::String rowHeight (tileRowHeight);

    // 1-2: backdrop and the column under the category row.
    background = adoptChild (*this, std::make_unique<KwColorComponent>(), true, -1);
    const std::uint8_t grey[4] { 255, 77, 77, 77 }, dark[4] { 255, 52, 52, 52 }, band[4] { 255, 65, 65, 65 };
    background->setFillColour (hostMode ? dark : grey);
    background->setOpaque (true);
    setBoundsExpression (*background, "0, 0, left + parent.width, top + parent.height");

    if (applicationRow)
    {
        auto* row = background->addOwnedChild (std::make_unique<KwColorComponent>());
        row->setFillColour (band);
        setBoundsExpression (*row, "0, 0, left + parent.width, top + 30");
    }

    mainInside = adoptChild (*this, std::make_unique<KwComponent>(), true, -1);
    mainInside->setComponentID ("mainInsideComponent");
    setBoundsExpression (*mainInside, applicationRow ? "0, 30, left + parent.width, top + parent.height"
                                                     : "0, 0, left + parent.width, top + parent.height");

    // 6 (first, so it lies behind the tiles): the tile row's backdrop.
    const auto backdropName = hostMode ? juce::String (P::tileRowBackdrop) + "_mac"
                                       : applicationRow ? juce::String (P::tileRowBackdrop) + "_mac_multiApps"
                                                        : juce::String (P::tileRowBackdrop);
    auto* backdrop = mainInside->addOwnedChild (std::make_unique<juce::ImageComponent> (juce::String()));
    backdrop->setImage (P::get (backdropName, 214, 56), juce::RectanglePlacement::stretchToFit);
    backdrop->setInterceptsMouseClicks (false, false);
    setBoundsExpression (*backdrop, "0, 0, left + parent.width, top + " + rowHeight);

    // 3-5: the tile row's scroller and its content.
    scrollerParent = mainInside->addOwnedChild (std::make_unique<KwComponent>());
    // The arrow buttons' bounds expressions below refer to this component by its ID, so the ID and
    // those strings have to change together.
    scrollerParent->setComponentID ("scrollerParent");
    // The insets leave room for the hide arrow and the action buttons. In a parent 1000 wide the
    // row runs from 60 to 890, and the save button starts at 897. With a category row that row has
    // the insets instead, and the tiles get the full width.
    setBoundsExpression (*scrollerParent, applicationRow ? "0, 0, left + parent.width, top + " + rowHeight
                                                         : "60, 0, left + parent.width-60-110, top + " + rowHeight);

    tileScroller = scrollerParent->addOwnedChild (std::make_unique<KwScroller> ("PresetScroller"));
    tileScroller->setComponentID ("PresetScrollerComponent");
    setBoundsExpression (*tileScroller, "0, 0, left + parent.width, top + " + rowHeight);
    tileScroller->setInterceptsMouseClicks (true, true);
    tileScroller->setScrollBarsShown (false, true, false, true);
    tileScroller->horizontalDrag = true;
    // The arrows do not exist yet at this point; a report that arrives before they do is met by
    // the null tests in scrollerVisibleAreaChanged.
    tileScroller->callback = this;

    // The width of 32 is provisional: buildEffectTiles sets the real one from the number of tiles.
    // The scroller takes the container over at setViewedComponent below.
    tileContainer = new juce::Component();
    tileContainer->setSize (32, tileRowHeight);
    tileContainer->setVisible (true);

    // 7: the tile row's arrows.
    leftArrowButton = makeButton (*mainInside, "leftArrowButton", P::get (P::tileRowLeft, 60, 60), P::get (P::tileRowLeftDown, 60, 60),
                                  "scrollerParent.left - 30, 0, left + 30, top + " + rowHeight, {});
    rightArrowButton = makeButton (*mainInside, "rightArrowButton", P::get (P::tileRowRight, 60, 60), P::get (P::tileRowRightDown, 60, 60),
                                   "scrollerParent.right, 0, left + 30, top + " + rowHeight, {});
    // The row starts at its left end, where there is nothing to scroll back to.
    // scrollerVisibleAreaChanged shows the arrow once the view's x is no longer 0.
    leftArrowButton->setVisible (false);

    // 8: the thumbnail strip.
    imageList = mainInside->addOwnedChild (std::make_unique<PresetImageList> (juce::String(), callback));
    imageList->callback = this;
    imageList->setOpaque (true);
    setBoundsExpression (*imageList, "0, " + rowHeight + ", left + parent.width, top + " + juce::String (stripHeight));
    imageList->rebuildStrip();

    // 9-10: the effect tiles.
    tileScroller->setViewedComponent (tileContainer, true);
    // Needs tileContainer, tileScroller and scrollerParent, and also measures the arrows' row, so
    // it comes after all of them.
    buildEffectTiles();

    // 11: the layered mode shows a caption instead of the tiles.
    if (callback != nullptr && callback->isLayeredMode())
    {
        // The tiles are built all the same and only hidden with their parent, so effectTiles is
        // valid in this mode too and selectEffect keeps working.
        scrollerParent->setVisible (false);
        auto* caption = mainInside->addOwnedChild (std::make_unique<juce::Label> (juce::String(), "PRESETS"));
        caption->setFont (juce::Font (15.0f));
        caption->setJustificationType (juce::Justification::centred);
        caption->setColour (juce::Label::textColourId, juce::Colour (67, 67, 67));
        setBoundsExpression (*caption, "parent.width / 2 - 40, 0, left + 80, 30");
    }

    // 12: the hide arrow.
    const auto hide = P::get (P::hideArrow, 82, 60);
    // No field keeps this button. findButton reaches it by searching the browser's direct
    // children.
    makeButton (*this, "presetArrowDownButton", hide, hide,
                applicationRow ? "0, 0, left + 41, top + 30" : "0, -1, left + 41, top + 30", "Click to hide the Style Browser.");

    // 13: the category row.
    if (applicationRow)
        buildApplicationRow();

    // 14: the show arrow, in the main component.
    buildShowArrow();

    // 15: the action buttons, their top edge 8 pixels above the panel's.
    buildActionButtons (applicationRow);
    // Has to follow buildActionButtons, which creates the button.
    imageList->badgeButton = removePresetButton;
}

void PresetManager::buildShowArrow()
{
    // Without a parent no arrow is made, and a second buildPanel would not make up for it because
    // it returns early. The browser therefore has to be added to the main component first.
    if (auto* main = getParentComponent())
    {
        namespace P = PresetManagerPictures;
        const auto show = P::get (P::showArrow, 82, 60);
        auto* arrow = adoptChild (*main, std::make_unique<juce::ImageButton> ("upArrowButton"), true, -1);
        arrow->setImages (false, true, true,
                          show, 1.0f, juce::Colours::transparentBlack,
                          show, 1.0f, juce::Colours::transparentBlack,
                          show, 1.0f, juce::Colours::transparentBlack);
        arrow->setTooltip ("Click to show the Style Browser.");
        arrow->addListener (this);
        // Held in a SafePointer because the arrow belongs to the main component, which may delete
        // it before the browser goes.
        upArrowButton = arrow;
        placeUpArrow();
    }
}

void PresetManager::buildActionButtons (bool picturesSwapped)
{
    namespace P = PresetManagerPictures;
    const auto picture = [picturesSwapped] (const char* normal, const char* down, bool wantDown)
    {
        // The comparison acts as an exclusive or. With picturesSwapped true and wantDown false it
        // yields the down picture, so the button shows its pressed look at rest and the normal one
        // while held; with picturesSwapped false each state gets its own picture.
        return P::get ((wantDown != picturesSwapped) ? down : normal, 88, 88);
    };
    addPresetButton = makeButton (*this, "addPresetButton", picture (P::savePreset, P::savePresetDown, false),
                                  picture (P::savePreset, P::savePresetDown, true), "parent.width - 103, -8, left + 44, top + 44",
                                  "Save Preset. This saves the current settings to a file located in the 'Style Browser' and allows you "
                                  "to apply the settings to future projects.");
    removePresetButton = makeButton (*this, "removePresetButton", picture (P::deletePreset, P::deletePresetDown, false),
                                     picture (P::deletePreset, P::deletePresetDown, true), "parent.width - 55, -8, left + 44, top + 44",
                                     "Blue delete icons will appear on the preset thumbnails in the 'Style Browser'- use them to delete. "
                                     "If you delete a default preset (one that came with the app), go to the File menu in Preferences "
                                     "and choose 'Rebuild Default Presets'.");
    randomizeEffectButton = makeButton (*this, "randomizeEffectButton", picture (P::randomizeStyle, P::randomizeStyleDown, false),
                                        picture (P::randomizeStyle, P::randomizeStyleDown, true), "parent.width - 150, -8, left + 44, top + 44",
                                        "Randomizes the settings. This feature keeps the chosen 'Style' and varies the adjust settings.");
    randomizeEffectButton->setVisible (false);   // the toolbar's randomise button does this job
}

// Overwrites effectTiles without deleting what it pointed to, so a caller that builds a second
// time has to delete the old controller first, as rebuildEffectTiles does.
void PresetManager::buildEffectTiles()
{
    namespace P = PresetManagerPictures;
    const auto names = getEffectTypeNames();

    auto tiles = std::make_unique<PresetSegmentController>();
    tiles->setName ("presetSegmentController");
    tiles->callback = this;
    effectTiles = adoptChild (*tileContainer, std::move (tiles), true, -1);
    setBoundsExpression (*effectTiles, "0, 0, left + parent.width, top + parent.height");
    effectTiles->setSize (juce::jmax (1, tileContainer->getWidth()), tileRowHeight);

    for (int i = 0; i < names.size(); ++i)
    {
        // The last tile gets the closing picture, so a single tile is an end tile. With no names
        // the loop is skipped and the container ends up 1 pixel wide.
        const bool end = i == names.size() - 1;
        const auto normal = P::get (end ? P::effectTileEnd : P::effectTileMiddle, 214, 56);
        const auto down = P::get (end ? P::effectTileEndDown : P::effectTileMiddleDown, 214, 56);
        effectTiles->addTile (normal, normal, down, names[i]);
    }

    // The container takes the width of all tiles together: five tiles 100 wide make 500. This
    // comes before layoutTiles because the controller's bounds follow its parent.
    tileContainer->setSize (juce::jmax (1, effectTiles->getTileWidth() * names.size()), tileRowHeight);
    effectTiles->layoutTiles();
    tileContainer->setVisible (true);

    // Only now is the content's final width known, and the choice between centring and scrolling
    // depends on it.
    placeTileScroller (*tileScroller, *tileContainer, *scrollerParent);
    // The true includes nested children, so a drag that starts on a tile reaches the scroller as
    // well. rebuildEffectTiles removes the listener again before it calls this method.
    tileContainer->addMouseListener (tileScroller, true);
}

// Content narrower than its holder gets a scroller of its own width, centred: 300 in a holder of
// 830 runs from 265 to 565. Content as wide or wider gets the full width and scrolls.
void PresetManager::placeTileScroller (KwScroller& scroller, juce::Component& viewed, juce::Component& holder)
{
    // Keeping the current height lets one method serve both rows, 28 and 30 high. A scroller not
    // laid out yet has height 0 and falls back to the tile row's height.
    const juce::String height (scroller.getHeight() > 0 ? scroller.getHeight() : tileRowHeight);

    if (viewed.getWidth() < holder.getWidth())
    {
        setBoundsExpression (scroller, "(parent.width / 2) - (width / 2), 0, left + " + juce::String (viewed.getWidth()) + ", top + " + height);

        // The arrows belong to the effect tiles, so placing the category scroller must not touch
        // them. When the content is too wide, their visibility is left to
        // scrollerVisibleAreaChanged.
        if (&scroller == tileScroller && leftArrowButton != nullptr && rightArrowButton != nullptr)
        {
            leftArrowButton->setVisible (false);
            rightArrowButton->setVisible (false);
        }
    }
    else
    {
        setBoundsExpression (scroller, "0, 0, left + parent.width, top + " + height);
    }
}

void PresetManager::buildApplicationRow()
{
    namespace P = PresetManagerPictures;
    // callback is used without a test: call this only when hasApplicationRow returned true.
    const auto names = callback->getCategoryNames();
    const std::uint8_t grey[4] { 255, 77, 77, 77 };

    applicationScrollerParent = background->addOwnedChild (std::make_unique<KwColorComponent>());
    applicationScrollerParent->setFillColour (grey);
    applicationScrollerParent->setComponentID ("appSelectionScrollerParent");
    setBoundsExpression (*applicationScrollerParent, "60, 0, left + parent.width-60-110, top + 30");

    applicationScroller = applicationScrollerParent->addOwnedChild (std::make_unique<KwScroller> ("appSelectionScroller"));
    applicationScroller->setComponentID ("appSelectionScroller");
    setBoundsExpression (*applicationScroller, "0, 0, left + parent.width, top + 30");
    applicationScroller->setScrollBarsShown (false, true, false, true);
    applicationScroller->horizontalDrag = true;
    applicationScroller->callback = this;

    auto tiles = std::make_unique<PresetSegmentController>();
    tiles->setName ("appSelectionSegmentController");
    tiles->selectedCaptionColour = juce::Colour (72, 72, 72);
    tiles->normalCaptionColour = juce::Colours::white;
    // Each category tile counts 89 pixels, so three categories make a strip 267 wide.
    tiles->setSize (names.size() * 89, 30);
    tiles->callback = this;

    for (int i = 0; i < names.size(); ++i)
    {
        const bool end = i == names.size() - 1;
        const auto normal = P::get (end ? P::applicationTileEnd : P::applicationTileMiddle, 178, 60);
        const auto down = P::get (end ? P::applicationTileEndDown : P::applicationTileMiddleDown, 178, 60);
        tiles->addTile (normal, normal, down, names[i]);
    }

    // A plain holder is the scrolled content: the scroller deletes its content's children.
    auto* holder = new juce::Component();
    // Has to read the width before the next line moves the controller out of tiles, which leaves
    // that pointer null.
    holder->setSize (tiles->getWidth(), 30);
    applicationTiles = adoptChild (*holder, std::move (tiles), true, -1);
    applicationTiles->layoutTiles();
    applicationScroller->setViewedComponent (holder, true);
    holder->addMouseListener (applicationScroller, true);
}

// Swaps the whole tile controller, since the names may have changed with the category. Before the
// first build there is nothing to swap and the call is ignored.
void PresetManager::rebuildEffectTiles()
{
    if (tileContainer == nullptr || effectTiles == nullptr)
        return;

    tileContainer->removeMouseListener (tileScroller);
    // Deleting a JUCE component also takes it out of its parent, so tileContainer is left without
    // a dangling child.
    delete effectTiles;
    effectTiles = nullptr;
    buildEffectTiles();
    // With the strip and the new tiles both present this does not build again; it takes the early
    // branch that lists the presets of the selected tile, or of the first type.
    buildPanel();
}

void PresetManager::refreshStripFor (int effectIndex)
{
    const auto list = prototypes();

    // An index outside the list leaves the strip as it is: with four prototypes 0 to 3 are
    // accepted, while -1 and 4 are ignored.
    if (imageList == nullptr || ! juce::isPositiveAndBelow (effectIndex, (int) list.size()) || list[(size_t) effectIndex] == nullptr)
        return;

    // The folder goes by getDisplayName, whereas the tile captions use getTypeDisplayName. The two
    // must not be exchanged, or the strip would look under a different name.
    imageList->effectFolderName = list[(size_t) effectIndex]->getDisplayName();
    imageList->rebuildStrip();
}

void PresetManager::selectEffect (int index)
{
    // Builds on demand, so a selection may come before the panel exists. The test after it covers
    // a build that left no tiles.
    if (imageList == nullptr || effectTiles == nullptr)
        buildPanel();

    if (effectTiles == nullptr)
        return;

    effectTiles->selectTile (index);
    refreshStripFor (index);
}

void PresetManager::selectEffectByName (const juce::String& name)
{
    if (imageList == nullptr || effectTiles == nullptr)
        buildPanel();

    const auto names = getEffectTypeNames();

    // The loop does not stop at a hit: when several captions match, the last one's presets remain
    // in the strip. Without a match the selection stays unchanged.
    for (int i = 0; i < names.size(); ++i)
        if (names[i].equalsIgnoreCase (name))
            selectEffect (i);
}

void PresetManager::selectApplication (int index)
{
    if (applicationTiles == nullptr || callback == nullptr)
        return;

    applicationTiles->selectTile (index);
    setEffectTitle (callback->getCategoryNames()[index]);
    // The new tiles come from the controller's current prototypes, and nothing here tells it about
    // the switch, so it must have changed category before this call.
    rebuildEffectTiles();

    // Centres the chosen tile: at x 534, 89 wide, in a view of 400, the target is 534 + 44.5 -
    // 200, cut to 378. For the first tiles the result is negative and jmax makes it 0.
    if (applicationScroller != nullptr)
        if (auto* tile = applicationTiles->getTile (index))
            applicationScroller->smoothScrollTo ({ juce::jmax (0, (int) ((float) tile->getX() + (float) tile->getWidth() * 0.5f
                                                                        - (float) applicationScroller->getViewWidth() * 0.5f)), 0 });
}

//==============================================================================
juce::File PresetManager::getEffectPresetsRoot()
{
    const auto application = PresetThumbnailFiles::getApplicationFolder (callback != nullptr ? callback->getApplicationName() : juce::String ("Morvane"));
    // An application folder that could not be determined is passed on as an empty File instead of
    // becoming the parent of a child path.
    return application == juce::File() ? juce::File() : application.getChildFile ("EffectPresets");
}

juce::File PresetManager::getPresetFolder()
{
    const auto root = getEffectPresetsRoot();

    if (callback != nullptr && callback->isLayeredMode())
        return root;

    auto* layer = callback != nullptr ? callback->getFirstEffectLayer() : nullptr;
    const auto name = layer != nullptr ? PresetThumbnailFiles::bareName (layer->getDisplayName()) : juce::String();

    return NativePath::child (root, name);
}

juce::File PresetManager::getLayerPresetsFolder()
{
    const auto application = PresetThumbnailFiles::getApplicationFolder (callback != nullptr ? callback->getApplicationName() : juce::String ("Morvane"));
    return application == juce::File() ? juce::File() : application.getChildFile ("Layer_Presets");
}

void PresetManager::setRenderedPreview (const juce::String& path, const KwImageRgbaBytes& picture)
{
    if (imageList != nullptr)
        imageList->setRenderedPreview (path, picture);
}

void PresetManager::addRenderedThumbnail (const juce::String& fileName, const KwImageRgbaBytes& thumbnail)
{
    if (imageList == nullptr)
        return;

    // The worker knows only the file name, while the strip takes previews by full path, so the
    // name is looked up among the files listed now. A result for a preset no longer in the strip
    // matches nothing and is dropped.
    for (const auto& file : imageList->getPresetFiles())
        if (file.getFileName() == fileName)
            imageList->setRenderedPreview (file.getFullPathName(), thumbnail);
}

void PresetManager::setEffectTitle (const juce::String& title)
{
    // The cast goes through juce::Component so that a variant's framed panel can be recognised
    // behind this field. For the plain backdrop made by buildPanel, or a null one, it gives null
    // and the title is ignored.
    if (auto* panel = dynamic_cast<KwPanelComponent*> (static_cast<juce::Component*> (background)))
        panel->setTitle (NativePath::toDisplayText (title));
}

void PresetManager::toggleBadges()
{
    if (imageList != nullptr)
        imageList->toggleBadges();
}

void PresetManager::clearThumbnails()
{
    if (imageList != nullptr)
        imageList->clearThumbnails();
}

//==============================================================================
void PresetManager::setEnabled (bool shouldBeEnabled)
{

    // The arrows are not in this list, so a disabled browser can still be scrolled, hidden and
    // shown.
    for (auto* c : { static_cast<juce::Component*> (addPresetButton), static_cast<juce::Component*> (removePresetButton),
                     static_cast<juce::Component*> (randomizeEffectButton), changeApplicationButton })
        if (c != nullptr)
            c->setEnabled (shouldBeEnabled);

    if (effectTiles != nullptr)
        effectTiles->setEnabled (shouldBeEnabled);

    if (applicationTiles != nullptr)
        applicationTiles->setEnabled (shouldBeEnabled);

    // This flag is separate from the component's own enabled state, which this method does not
    // change; tileChosen tests both.
    enabled = shouldBeEnabled;
}

void PresetManager::resized()
{
    // Setting the bounds before buildPanel also lands here, hence the null tests. The placing is
    // repeated because a new holder width can turn centred content into scrolling content and
    // back.
    if (tileContainer != nullptr && tileScroller != nullptr)
        placeTileScroller (*tileScroller, *tileContainer, *scrollerParent);

    if (applicationTiles != nullptr && applicationScroller != nullptr)
        if (auto* holder = applicationScroller->getViewedComponent())
            placeTileScroller (*applicationScroller, *holder, *applicationScrollerParent);
}

void PresetManager::inputAttemptWhenModal()
{
    slide (false);
}

bool PresetManager::isClosed() const
{
    auto* parent = getParentComponent();
    // In a parent 600 high a panel of 140 rests at y 460 when open and 600 when closed. Anywhere
    // between counts as not closed, and a browser without a parent counts as closed.
    return parent == nullptr || getY() >= parent->getHeight();
}

juce::Button* PresetManager::getUpArrowButton() const noexcept
{
    return upArrowButton.getComponent();
}

juce::Button* PresetManager::findButton (const juce::String& name) const
{
    // The fields come first because some of these buttons are not direct children: the scroll
    // arrows sit in mainInside and the show arrow in the main component. The search through the
    // children then finds the rest, such as the hide arrow.
    for (auto* button : { static_cast<juce::Button*> (leftArrowButton), static_cast<juce::Button*> (rightArrowButton),
                          static_cast<juce::Button*> (addPresetButton), static_cast<juce::Button*> (removePresetButton),
                          static_cast<juce::Button*> (randomizeEffectButton), getUpArrowButton() })
        if (button != nullptr && button->getName() == name)
            return button;

    for (auto* child : getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
            return button;

    return nullptr;
}

//==============================================================================
void PresetManager::placeUpArrow()
{
    auto* main = getParentComponent();

    if (main == nullptr || upArrowButton == nullptr)
        return;

    // Moves the arrow along if the browser has been given another parent since the arrow was made.
    if (upArrowButton->getParentComponent() != main)
        main->addAndMakeVisible (upArrowButton.getComponent());

    // False brings the arrow forward without taking the keyboard focus.
    upArrowButton->toFront (false);
    setBoundsExpression (*upArrowButton, upArrowBounds);
}

void PresetManager::slide (bool open)
{
    // A request during a slide is dropped, not queued, and this return also skips the modal calls
    // below, so they follow accepted slides only.
    if (isSliding())
        return;

    // One pixel more than the height. For a panel of 140 in a parent of 600, closing runs from 460
    // to 601 and opening from 600 to 459; timerCallback then pins it at exactly 600 or 460.
    const int distance = getHeight() + 1;
    const auto target = getBounds().translated (0, open ? -distance : distance);
    animator.animateComponent (this, target, 1.0f, slideMs, false, 0.5, 0.5, open ? 1 : 0);
    startTimer (open ? openedTimer : closedTimer, slideMs);

    if (open && upArrowButton != nullptr)
    {
        // Made transparent rather than hidden. The closed case of timerCallback fades it in again,
        // once the panel is out of the way.
        upArrowButton->setAlpha (0.0f);
        placeUpArrow();
    }

    // Inside a host the open browser is modal: a click elsewhere closes it.
    if (callback != nullptr && callback->isHostKind (7))
    {
        if (auto* controller = KwWorkspaceController::getInstance())
        {
            if (open)
                controller->beginModal (this, true);
            else
                controller->endModal (this);
        }
    }
}

void PresetManager::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    const auto name = button->getName();

    if (name == "changeAppButton")
        showCategoryMenu();
    else if (name == "presetArrowDownButton")
        slide (false);
    else if (name == "upArrowButton")
        slide (true);
    else if (name == "addPresetButton")
    {
        if (callback != nullptr)
            callback->showSavePresetDialog();
    }
    else if (name == "removePresetButton")
    {
        if (imageList != nullptr)
        {
            // The public toggleBadges leaves deleteState alone. Here it is set first, so the strip
            // is already in that state when the badges change.
            imageList->deleteState = true;
            imageList->toggleBadges();
        }
    }
    else if (name == "randomizeEffectButton")
    {
        if (callback != nullptr)
            callback->randomizeEffect();
    }
    else if (name == "leftArrowButton")
    {
        if (tileScroller != nullptr)
            tileScroller->smoothScrollTo ({ 0, 0 });
    }
    else if (name == "rightArrowButton")
    {
        if (tileScroller != nullptr && tileScroller->getViewedComponent() != nullptr)
            tileScroller->smoothScrollTo ({ tileScroller->getViewedComponent()->getWidth(), 0 });
    }
}

void PresetManager::showCategoryMenu()
{
    if (callback == nullptr)
        return;

    juce::PopupMenu menu;
    const auto names = callback->getCategoryNames();

    // Item ids start at 1 because a popup menu returns 0 when it is dismissed. Category 2 becomes
    // item 3, and the callback below subtracts 1 again.
    for (int i = 0; i < names.size(); ++i)
        menu.addItem (i + 1, names[i], true, false);

    // The menu returns at once and answers later. forComponent hands over null if the browser has
    // been deleted by then, and callback is tested again because it may have been cleared
    // meanwhile.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (
                            juce::Rectangle<int> (1, 1).withPosition (juce::Desktop::getMousePosition())),
                        juce::ModalCallbackFunction::forComponent (+[] (int result, PresetManager* browser)
                        {
                            if (browser != nullptr && result > 0 && browser->callback != nullptr)
                                browser->callback->setCategoryIndex (result - 1, 0, true);
                        }, this));
}

void PresetManager::timerCallback (int timerID)
{
    // MultiTimer repeats until stopped, so stopping first makes each start count for one action. A
    // case that needs another round starts the timer again.
    stopTimer (timerID);

    // The slide's last step may still be due: pin the panel only once it has come to rest.
    if ((timerID == closedTimer || timerID == openedTimer) && isSliding())
    {
        startTimer (timerID, 10);
        return;
    }

    // Taken only after the slide has ended and written into the expression as a number: the panel
    // then keeps this height while its width and position follow the parent.
    const juce::String height (getHeight());

    switch (timerID)
    {
        case closedTimer:
            // Replaces the slide's end position with one tied to the parent's bottom edge, so
            // enlarging the window does not bring the closed panel into view.
            setBoundsExpression (*this, "0, parent.height, left + parent.width, top + " + height);

            if (upArrowButton != nullptr)
            {
                placeUpArrow();
                animator.fadeIn (upArrowButton.getComponent(), 300);
            }

            if (auto* settings = callback != nullptr ? callback->getSettings() : nullptr)
            {
                // Closed is stored as an empty var, not as false, while the opened case stores
                // true. Saving at once keeps the state even if the program ends soon after.
                settings->setValue (openedKey, juce::var());
                callback->saveSettingsNow();
            }
            break;

        case openedTimer:
            setBoundsExpression (*this, "0, parent.height - " + height + ", left + parent.width, top + " + height);

            if (auto* settings = callback != nullptr ? callback->getSettings() : nullptr)
            {
                settings->setValue (openedKey, true);
                callback->saveSettingsNow();
            }
            break;

        case effectTileTimer:
            if (callback != nullptr)
                callback->effectTypeChosen (pendingEffectIndex);
            break;

        case applicationTileTimer:
            if (callback != nullptr)
                callback->setCategoryIndex (pendingApplicationIndex, 0, true);
            break;

        default:
            break;
    }
}

void PresetManager::presetChosen (const juce::String& presetPath)
{
    // Without an open picture there is nothing to apply a style to, so the choice is ignored.
    if (callback != nullptr && callback->isPictureOpen())
        callback->applyPreset (presetPath);
}

void PresetManager::presetDeleted (const juce::String& presetPath)
{
    if (callback != nullptr)
        callback->presetsChanged (presetPath);
}

void PresetManager::centreTile (KwScroller* scroller, juce::Button* tile, int index, int timerID, int& pendingIndex)
{
    // Drops a report still waiting from an earlier click on the same row. Clicking tile 1 and then
    // tile 3 within 400 ms reports 3 alone, and an immediate report below cannot be followed by an
    // outdated one.
    stopTimer (timerID);
    bool moving = false;

    if (scroller != nullptr && tile != nullptr)
    {
        // The tile's x within the scrolled content (the tiles sit in a strip inside it).
        const auto tileX = scroller->getViewedComponent() != nullptr
                               ? scroller->getViewedComponent()->getLocalPoint (tile, juce::Point<int>()).x : tile->getX();
        // Puts the tile's middle in the view's middle: a tile at 300, 100 wide, in a view of 400
        // gives 300 + 50 - 200 = 150.
        const auto target = (int) ((float) tileX + (float) tile->getWidth() * 0.5f - (float) scroller->getViewWidth() * 0.5f);
        moving = scroller->smoothScrollTo ({ target, 0 });
    }

    // While the row scrolls, the report waits tileReportDelayMs, so that the controller's work
    // does not start in the middle of the movement. If nothing moves, the choice is reported right
    // away.
    if (moving)
    {
        pendingIndex = index;
        startTimer (timerID, tileReportDelayMs);
        return;
    }

    if (callback == nullptr)
        return;

    // The timer id doubles as the row's mark; an id other than effectTileTimer is taken as a
    // category choice.
    if (timerID == effectTileTimer)
        callback->effectTypeChosen (index);
    else
        callback->setCategoryIndex (index, 0, true);
}

void PresetManager::tileChosen (int index, PresetSegmentController* source, juce::Button* tile)
{
    if (! enabled || ! isEnabled())
        return;

    // The null test matters because effectTiles may itself be null, and a null source would then
    // compare equal to it. A source that is neither controller is ignored.
    if (source == effectTiles && source != nullptr)
        centreTile (tileScroller, tile, index, effectTileTimer, pendingEffectIndex);
    else if (source == applicationTiles && source != nullptr)
        centreTile (applicationScroller, tile, index, applicationTileTimer, pendingApplicationIndex);
}

void PresetManager::scrollerVisibleAreaChanged (KwScroller* scroller, const juce::Rectangle<int>& area)
{
    // The category scroller reports here as well, but it has no arrows, so its reports end here.
    if (scroller == nullptr || scroller != tileScroller || tileContainer == nullptr)
        return;

    // Each arrow shows only while content lies hidden on its side. With 1000 of content in a view
    // of 830, x 0 shows the right arrow alone, and x 170, where the area ends at 1000, the left
    // one alone.
    if (rightArrowButton != nullptr)
        rightArrowButton->setVisible (area.getRight() < tileContainer->getWidth());

    if (leftArrowButton != nullptr)
        leftArrowButton->setVisible (area.getX() != 0);
}
