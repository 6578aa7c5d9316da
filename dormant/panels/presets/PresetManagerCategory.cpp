/*
 * Runs a preset browser whose tabs are the sub-folders of the effect presets root and whose
 * thumbnail strip shows the files of the selected tab. The first buildPanel call makes the
 * widgets; later calls read the folders again and renew just the tabs and the strip. A tab click
 * goes through tileChosen, which stores the index and passes it to selectCategory. In the projects
 * category, choosing a file opens a project and the add button saves one: both leave a path in
 * pendingProjectPath and start a timer, and timerCallback then does the work through projectHost.
 */
#include "dormant/panels/presets/PresetManagerCategory.h"

#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "dormant/panels/presets/PresetImageListCategory.h"
#include "dormant/panels/presets/PresetManagerCategoryHost.h"
#include "panels/PresetManagerPictures.h"
#include "panels/PresetThumbnailFiles.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwColorComponent.h"
#include "widgets/KwComponent.h"
#include "widgets/KwRoundRectangleButton.h"

namespace
{
    // Used both as the spelling preferred among folders that differ in letter case and as the name
    // of a newly created folder.
    constexpr const char* projectsName = "Projects";

    juce::Colour grey (int level) { return juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level); }
}

PresetManagerCategory::PresetManagerCategory() = default;

PresetManagerCategory::~PresetManagerCategory()
{
    // With both delay timers stopped, a save or open still waiting is dropped and cannot reach
    // timerCallback during teardown.
    stopTimer (saveProjectTimer);
    stopTimer (openProjectTimer);

    // The dialog would hand its name to a browser that is gone.
    delete namingDialog.getComponent();
}

PresetImageListCategory* PresetManagerCategory::getCategoryStrip() const noexcept
{
    // Gives null both before the strip is built and when the strip is of another type.
    return dynamic_cast<PresetImageListCategory*> (imageList);
}

bool PresetManagerCategory::offersEffectChoice()
{
    return hasApplicationRow();
}

//==============================================================================
juce::Array<juce::File> PresetManagerCategory::getCategoryFolders()
{
    // Reads the disk at every call, and with the projects category on it can also create a folder,
    // so calling it is not free of side effects.
    const auto root = getEffectPresetsRoot();

    if (root == juce::File())
        return {};

    auto folders = FolderListing::list (root, juce::File::findDirectories);

    PresetThumbnailFiles::sortNatural (folders);

    if (projectsEnabled != 0)
    {
        // One "Projects" category, whatever the letter case on disk: the exact name if it is
        // there, else the first folder that matches, else a new "Projects".
        juce::File projects;

        // Runs backwards because matches are removed on the way. For "PROJECTS", "Projects",
        // "projects" it takes the last, swaps it for the exact name, then keeps that one when it
        // meets "PROJECTS". With no exact name present, the match with the lowest index is the one
        // left.
        for (int i = folders.size(); --i >= 0;)
        {
            if (! PresetImageListCategory::isProjectsFolder (folders.getReference (i)))
                continue;

            if (projects == juce::File() || folders.getReference (i).getFileName() == projectsName
                 || projects.getFileName() != projectsName)
                projects = folders.getReference (i);

            folders.remove (i);
        }

        if (projects == juce::File())
        {
            projects = root.getChildFile (projectsName);
            NativePath::createFolder (projects);
        }

        // Inserted after sorting, so the projects category is the first tab whatever the other
        // folders are called.
        folders.insert (0, projects);
    }

    return folders;
}

juce::StringArray PresetManagerCategory::getCategoryNames()
{
    juce::StringArray names;

    for (const auto& folder : getCategoryFolders())
        names.add (folder.getFileName());

    return names;
}

juce::StringArray PresetManagerCategory::tabNames()
{
    auto names = getCategoryNames();

    // The result is never empty, which buildPanel relies on when it takes names[0] for the new
    // strip.
    if (names.isEmpty())
    {
        // A preset saved under the lone tab needs a folder to go to.
        names.add (userPresetsName);

        if (const auto root = getEffectPresetsRoot(); root != juce::File())
            NativePath::createFolder (root.getChildFile (userPresetsName));
    }

    return names;
}

juce::File PresetManagerCategory::getPresetFolder()
{
    return imageList != nullptr ? imageList->getEffectFolder() : juce::File();
}

//==============================================================================
void PresetManagerCategory::buildPanel()
{
    // With strip and tabs in place, a call is a refresh: the other widgets stay as they are.
    if (imageList != nullptr && effectTiles != nullptr)
    {
        // The tab row again, from the folders as they are now, keeping the category shown.
        const auto shown = imageList->effectFolderName;
        const auto names = tabNames();
        buildTabs (names);
        // If the category shown has lost its folder, indexOf gives -1 and jmax turns that into the
        // first tab.
        selectCategory (juce::jmax (0, names.indexOf (shown)));
        return;
    }

    // The background is the first widget made, so a call that arrives while the strip or the tabs
    // are still missing stops here instead of building a second set.
    if (background != nullptr)
        return;

    namespace P = PresetManagerPictures;
    const auto names = tabNames();
    const bool hostMode = callback != nullptr && callback->isHostKind (7);
    const bool choice = offersEffectChoice();
    const juce::String rowHeight (tileRowHeight);

    background = adoptChild (*this, std::make_unique<KwColorComponent>(), true, -1);
    const auto backdropGrey = grey (hostMode ? 52 : 77);
    // The fill colour is passed as four bytes in the order alpha, red, green, blue.
    const std::uint8_t backdropArgb[4] { 255, backdropGrey.getRed(), backdropGrey.getGreen(), backdropGrey.getBlue() };
    background->setFillColour (backdropArgb);
    background->setOpaque (true);
    setBoundsExpression (*background, "0, 0, left + parent.width, top + parent.height");

    if (choice && ! hostMode)
    {
        auto* band = background->addOwnedChild (std::make_unique<KwColorComponent>());
        const std::uint8_t bandArgb[4] { 255, 65, 65, 65 };
        band->setFillColour (bandArgb);
        setBoundsExpression (*band, "0, 0, left + parent.width, top + 30");
    }

    mainInside = adoptChild (*this, std::make_unique<KwComponent>(), true, -1);
    mainInside->setComponentID ("mainInsideComponent");
    setBoundsExpression (*mainInside, choice ? "0, 30, left + parent.width, top + parent.height"
                                             : "0, 0, left + parent.width, top + parent.height");

    scrollerParent = mainInside->addOwnedChild (std::make_unique<KwComponent>());
    scrollerParent->setComponentID ("scrollerParent");
    // For a parent 800 wide, the effect choice gives a row from 30 to 770, with 30 pixels free on
    // both sides. Without it the row runs from 60 to 650 and leaves 150 free on the right.
    setBoundsExpression (*scrollerParent, choice ? "30, 0, left + parent.width-60, top + " + rowHeight
                                                 : "60, 0, left + parent.width-60-150, top + " + rowHeight);
    // The band picture and the strip become children of mainInside later; staying on top keeps
    // them from covering the tabs.
    scrollerParent->setAlwaysOnTop (true);

    tileScroller = scrollerParent->addOwnedChild (std::make_unique<KwScroller> ("PresetScroller"));
    tileScroller->setComponentID ("PresetScrollerComponent");
    setBoundsExpression (*tileScroller, "0, 0, left + parent.width, top + " + rowHeight);
    tileScroller->setInterceptsMouseClicks (true, true);
    tileScroller->addMouseListener (this, false);
    tileScroller->setScrollBarsShown (false, true, false, true);
    tileScroller->horizontalDrag = true;
    tileScroller->callback = this;
    tileScroller->setAlwaysOnTop (true);

    tileContainer = new juce::Component();
    // The width of 32 is just a start value; buildTabs sets the real one once it knows the tile
    // width and the number of tabs.
    tileContainer->setSize (32, tileRowHeight);
    tileContainer->setVisible (true);
    tileScroller->setViewedComponent (tileContainer, true);
    // Listening to nested children as well lets the scroller hear mouse events that start on a
    // tab, not just those on the bare container.
    tileContainer->addMouseListener (tileScroller, true);

    // If host mode and the effect choice both apply, host mode decides the band picture here,
    // whereas the effect choice decides the tile pictures in buildTabs.
    const auto bandPicture = hostMode ? juce::String (P::tileRowBackdrop)
                                      : choice ? juce::String (P::tileRowBackdrop) + "_mac_multiApps"
                                               : juce::String (P::tileRowBackdrop) + "_mac";
    auto* band = mainInside->addOwnedChild (std::make_unique<juce::ImageComponent> (juce::String()));
    band->setImage (P::get (bandPicture, 214, 56), juce::RectanglePlacement::stretchToFit);
    setBoundsExpression (*band, "0, 0, left + parent.width, top + " + rowHeight);

    auto strip = std::make_unique<PresetImageListCategory> (names[0], callback, projectHost);
    strip->setName ("presetImageList");
    imageList = mainInside->addOwnedChild (std::move (strip));
    // The callback is set before the first rebuildStrip, so the strip already knows its owner when
    // it makes its contents.
    imageList->callback = this;
    imageList->setOpaque (true);
    setBoundsExpression (*imageList, "0, " + rowHeight + ", left + parent.width, top + " + juce::String (stripHeight));
    imageList->rebuildStrip();

    buildTabs (names);

    const auto arrow = P::get (choice ? P::hideArrow : "ui_arrow_down_grey", 82, 60);
    makeButton (*this, "presetArrowDownButton", arrow, arrow, choice ? "0, 0, left + 41, top + 30" : "0, -1, left + 41, top + 30",
                "Click to hide the Style Browser.");

    if (choice)
    {
        KwRoundRectangleButton::Look look;
        look.outline = juce::Colour (79, 195, 212);
        look.pressedOutline = grey (129);
        look.fill = grey (49);
        look.pressedFill = grey (59);
        auto* change = adoptChild (*this, std::make_unique<KwRoundRectangleButton> ("changeAppButton", "Change App",
                                                                                   "Choose which application you would like to use.", look),
                                   true, -1);
        setBoundsExpression (*change, "50, 3, left + 120, top + 22");
        change->addListener (this);
        change->setEnabled (false);
        changeApplicationButton = change;
    }

    buildShowArrow();
    buildActionButtons (choice);   // with an effect choice the normal and pressed pictures change places

    // The last chosen tab comes back in the layered mode; an index from removed folders means the first.
    if (callback != nullptr && callback->isLayeredMode())
    {
        // Without settings the index stays 0, and selectCategory below still marks the first tab
        // and fills the strip.
        auto* settings = callback->getSettings();
        auto index = settings != nullptr ? settings->getIntValue (lastCategoryKey, 0) : 0;

        if (! juce::isPositiveAndBelow (index, effectTiles->getNumTiles()))
            index = 0;

        if (index > 0)
            centreTab (effectTiles->getTile (index));

        selectCategory (index);
    }
}

// Replaces the whole tab row and selects nothing, so a caller that wants a tab marked has to call
// selectCategory afterwards. tileContainer, tileScroller and scrollerParent must exist already.
void PresetManagerCategory::buildTabs (const juce::StringArray& names)
{
    namespace P = PresetManagerPictures;

    if (effectTiles != nullptr)
    {
        delete effectTiles;
        effectTiles = nullptr;
    }

    const bool hostMode = callback != nullptr && callback->isHostKind (7);
    const auto ending = offersEffectChoice() ? juce::String ("_mac_multi") : hostMode ? juce::String() : juce::String ("_mac");

    auto tabs = std::make_unique<PresetSegmentController>();
    tabs->setName ("presetSegmentController");
    tabs->callback = this;
    tabs->setAlwaysOnTop (true);
    effectTiles = adoptChild (*tileContainer, std::move (tabs), true, -1);
    setBoundsExpression (*effectTiles, "0, 0, left + parent.width, top + parent.height");
    effectTiles->setSize (juce::jmax (1, tileContainer->getWidth()), tileRowHeight);

    for (int i = 0; i < names.size(); ++i)
    {
        // The last tab has its own picture pair: of three tabs, 0 and 1 use "butn-style-bar-l" and
        // 2 uses "butn-style-bar".
        const bool last = i == names.size() - 1;
        const auto normal = P::get (juce::String (last ? "butn-style-bar" : "butn-style-bar-l") + ending, 214, 56);
        const auto down = P::get (juce::String (last ? "butn-style-bar-active" : "butn-style-bar-l-active") + ending, 214, 56);
        // The display text is for the label alone. A chosen tab is reported by its index, and the
        // folder name is looked up from that, so changing the label text does not affect which
        // folder opens.
        effectTiles->addTile (normal, normal, down, NativePath::toDisplayText (names[i]));
    }

    // The container takes the full width of the tabs, which is what there is to scroll: five tiles
    // of 100 pixels make it 500 wide. jmax keeps the width at 1 or more.
    tileContainer->setSize (juce::jmax (1, effectTiles->getTileWidth() * names.size()), tileRowHeight);
    effectTiles->layoutTiles();
    placeTileScroller (*tileScroller, *tileContainer, *scrollerParent);
}

//==============================================================================
void PresetManagerCategory::selectCategory (int index)
{
    // Builds the panel on demand. In the layered mode buildPanel calls this method itself to bring
    // back the stored tab; by then strip and tabs exist, so the nested call does not build again.
    if (imageList == nullptr || effectTiles == nullptr)
        buildPanel();

    if (imageList == nullptr || effectTiles == nullptr)
        return;

    const auto names = tabNames();

    if (! juce::isPositiveAndBelow (index, names.size()))
        index = 0;

    effectTiles->selectTile (index);
    // The name has to be set before rebuildStrip, because the strip derives the folder it lists
    // from effectFolderName.
    imageList->effectFolderName = names[index];
    imageList->rebuildStrip();
}

// Goes through tileChosen and so acts like a click: the tab is centred, its index is stored, and
// nothing happens while the browser is disabled. The name must match in letter case; an unknown
// name leaves the selection alone.
void PresetManagerCategory::selectCategoryByName (const juce::String& name)
{
    if (imageList == nullptr || effectTiles == nullptr)
        buildPanel();

    if (effectTiles == nullptr)
        return;

    const auto index = tabNames().indexOf (name);

    if (index >= 0)
        tileChosen (index, effectTiles, effectTiles->getTile (index));
}

// Tabs stand for folders here, not for effects, so the argument is ignored and the call just makes
// sure that the panel exists.
void PresetManagerCategory::selectEffect (int)
{
    if (imageList == nullptr || effectTiles == nullptr)
        buildPanel();
}

void PresetManagerCategory::selectEffectByName (const juce::String&)
{
    if (imageList == nullptr || effectTiles == nullptr)
        buildPanel();
}

void PresetManagerCategory::rebuildEffectTiles()
{
    buildPanel();
}

void PresetManagerCategory::centreTab (juce::Button* tab)
{
    if (tileScroller == nullptr || tab == nullptr || tileContainer == nullptr)
        return;

    const auto tabX = tileContainer->getLocalPoint (tab, juce::Point<int>()).x;
    // Scrolls so that the middle of the tab meets the middle of the view: a tab 100 wide at x 500
    // in a view 300 wide gives 50 + 500 - 150 = 400.
    tileScroller->smoothScrollTo ({ (int) ((float) tab->getWidth() * 0.5f + (float) tabX - (float) tileScroller->getViewWidth() * 0.5f), 0 });
}

void PresetManagerCategory::tileChosen (int index, PresetSegmentController* source, juce::Button* tile)
{
    // Comparing the source with the current row ignores a choice reported by any other tab row.
    if (! enabled || source == nullptr || source != effectTiles)
        return;

    centreTab (tile);

    if (callback != nullptr)
    {
        if (auto* settings = callback->getSettings())
        {
            // What is stored is the tab's position, not its name. buildPanel reads it back in the
            // layered mode and checks it against the number of tabs.
            settings->setValue (lastCategoryKey, index);
            callback->saveSettingsNow();
        }
    }

    selectCategory (index);

    // Comes last, when the strip already shows the new category.
    if (callback != nullptr)
        callback->previewsInvalid();
}

//==============================================================================
void PresetManagerCategory::presetChosen (const juce::String& presetPath)
{
    const auto file = NativePath::resolve (presetPath);

    // The parent folder's name alone decides whether the file counts as a project. With the
    // projects category off, every choice is handled as a preset by the base class.
    if (projectsEnabled == 0 || ! PresetImageListCategory::isProjectsFolder (file.getParentDirectory()))
    {
        PresetManager::presetChosen (presetPath);
        return;
    }

    if (projectHost == nullptr)
        return;

    // A second choice before the open replaces the path: the project chosen last opens, once.
    pendingProjectPath = presetPath;

    if (isTimerRunning (openProjectTimer))
        return;

    projectHost->showActivityIndicator ("Loading Project...");
    // The open waits for a timer tick, which gives the message loop a turn after the activity
    // indicator is requested.
    startTimer (openProjectTimer, projectDelayMs);
}

void PresetManagerCategory::buttonClicked (juce::Button* button)
{
    if (button == nullptr || button->getName() != "addPresetButton")
    {
        PresetManager::buttonClicked (button);
        return;
    }

    // While a save is waiting for its timer, further clicks on the add button are ignored, so
    // pendingProjectPath is not replaced by a second name.
    if (isTimerRunning (saveProjectTimer) || projectsEnabled == 0 || imageList == nullptr)
        return;

    if (PresetImageListCategory::isProjectsFolder (imageList->getEffectFolder()))
    {
        // At most one naming dialog stays open. getComponent gives null when the earlier one is
        // already gone, and deleting null does nothing.
        delete namingDialog.getComponent();
        namingDialog = new KwNamingDialog ("PresetSaveDialog", this, "Save Project");
    }
    else if (callback != nullptr)
    {
        callback->showSavePresetDialog();
    }
}

// Receives the name typed for a new project and prepares the save without writing anything yet. An
// empty name or an unusable folder ends it silently.
void PresetManagerCategory::nameEntered (juce::String name, KwNamingDialog*)
{
    if (projectHost == nullptr || imageList == nullptr)
        return;

    const auto folder = imageList->getEffectFolder();

    if (folder == juce::File() || name.isEmpty())
        return;

    // A name "Demo" with the extension "abc" becomes "Demo.abc" in the folder shown; an empty File
    // as the result means there is nowhere to save.
    const auto target = NativePath::child (folder, name + "." + projectHost->getProjectExtension());

    if (target == juce::File())
        return;

    // A link also brings up the question, even where exists answers false for it.
    if (NativePath::exists (target) || NativePath::isLink (target))
    {
        projectHost->canvasWillBeCovered();
        const bool replace = KwConfirmQuestion::askToReplace ("Replace Project?", "You already have a project named \""
                                                                                      + name + "\". Would you like to replace it?");
        // Called before the answer is looked at, so the covered and uncovered calls stay paired
        // when the user declines.
        projectHost->canvasUncovered();

        if (! replace)
            return;
    }

    pendingProjectPath = target.getFullPathName();
    projectHost->showActivityIndicator ("Saving Project...");
    startTimer (saveProjectTimer, projectDelayMs);
}

void PresetManagerCategory::timerCallback (int timerID)
{
    // Timers other than the two project timers belong to the base class and must be passed on.
    if (timerID != saveProjectTimer && timerID != openProjectTimer)
    {
        PresetManager::timerCallback (timerID);
        return;
    }

    // Stopped first: the write and the open run modal loops, in which the timer must not fire again.
    stopTimer (timerID);
    const auto project = NativePath::resolve (pendingProjectPath);

    if (projectHost == nullptr || project == juce::File())
        return;

    if (timerID == saveProjectTimer)
    {
        projectHost->writeProjectFile (project);
        // Builds the tabs again and refills the strip, so the project just written can appear in
        // the category shown.
        buildPanel();
    }
    else
    {
        projectHost->openProjectFile (project);
    }

    // An open that failed leaves no render to take the overlay down.
    projectHost->hideActivityIndicator();
}
