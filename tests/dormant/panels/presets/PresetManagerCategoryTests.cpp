/*
 * Drives the category browser over real preset folders below a test home and checks the resulting
 * tabs, thumbnails, files and settings. CategoryBrowser joins the browser to a fake workspace and
 * two recording partners, one for presets and one for projects; its constructor ends by building
 * the panel, so folders meant for the first build must be on disk before it. Clicks, delays,
 * dialogs and menus run through the message loop, hence the tests pump it before they read a
 * result. The last test also opens pop-up menus inside the workspace so that it can press keys in
 * them.
 */
#include "panels/PresetPanelTestSupport.h"

#include "dormant/panels/dialogs/KwConfirmQuestion.h"
#include "dormant/panels/presets/PresetImageListCategory.h"
#include "dormant/panels/presets/PresetManagerCategory.h"
#include "dormant/panels/presets/PresetManagerCategoryHost.h"
#include "panels/PresetThumbnailButton.h"
#include "support/RawNames.h"
#include "support/StandInScreen.h"
#include "widgets/KwBoundsExpression.h"

namespace
{
    // Pumps the message loop in steps of 10 ms until done holds or maxMs is used up. The limit
    // counts requested pump time, not the clock. The return value calls done once more, so a
    // condition must give the same answer when asked twice in a row.
    template <class Done>
    bool pumpUntil (Done done, int maxMs = 5000)
    {
        for (int waited = 0; ! done() && waited < maxMs; waited += 10)
            WidgetTest::pumpMessages (10);
        return done();
    }

    /** The style browser's partner, with the thumbnail restarts recorded. */
    struct CategoryPresetHost : public FakePresetHost
    {
        void previewsInvalid() override { ++previewRestarts; }

        int previewRestarts = 0;
    };

    /** The projects partner: a record of overlays, opens and writes; a write puts "written" there. */
    struct FakeProjectHost : public PresetManagerCategoryHost
    {
        // True here even for a browser built with projects off, which shows no Projects tab:
        // setProjectsEnabled has its own say in that.
        bool usesProjectsCategory() override { return true; }
        void showActivityIndicator (const juce::String& text) override { events.add ("show:" + text); }
        void hideActivityIndicator() override { events.add ("hide"); }
        bool openProjectFile (const juce::File& file) override { events.add ("open:" + file.getFileName()); return openSucceeds; }
        // Records the event before writing, and writes a real file so that a test can check its
        // bytes and see it listed in the strip.
        bool writeProjectFile (const juce::File& target) override
        {
            events.add ("write:" + target.getFileName());
            return target.replaceWithText ("written");
        }

        juce::StringArray events;
        // Stays false in these tests, so opening a project takes the failing path.
        bool openSucceeds = false;
    };

    /** A category browser in an 800 x 600 workspace, created as the interface builder does. */
    struct CategoryBrowser
    {
        explicit CategoryBrowser (bool projects = false, bool layered = false, int lastCategory = 0,
                                  const juce::StringArray& applications = {})
        {
            // The partner's settings are filled before the browser exists, so the stored category
            // index is there when buildPanel runs at the end. The callbacks and the projects
            // switch are also in place by then.
            host.layered = layered;
            host.categoryNames = applications;
            host.settings.setValue ("LastPresetCategory", lastCategory);
            browser = new PresetManagerCategory();
            controller.workspace.setSize (800, 600);
            controller.workspace.addAndMakeVisible (browser);
            browser->callback = &host;
            browser->projectHost = &projectHost;
            browser->setComponentID ("presetControlComponent");
            // In the 800 x 600 workspace this gives a strip along the lower edge: top 600 - 140 =
            // 460, 800 wide and 140 high.
            setBoundsExpression (*browser, "0, parent.height - 140, left + parent.width, top + 140");
            browser->setProjectsEnabled (projects ? 1 : 0);
            browser->buildPanel();
        }

        // The browser goes first, while both partners and the workspace still exist. A test that
        // deletes it earlier must set the pointer to null, which makes this delete do nothing.
        // Whatever else is left in the workspace is then detached, not deleted.
        ~CategoryBrowser()
        {
            delete browser;
            controller.workspace.removeAllChildren();
        }

        juce::StringArray tabCaptions() const
        {
            juce::StringArray captions;
            auto* tabs = browser->getTabRow();
            // The null test in the loop condition makes a browser without a tab row give an empty
            // list.
            for (int i = 0; tabs != nullptr && i < tabs->getNumTiles(); ++i)
                captions.add (tabs->getCaption (i)->getText());
            return captions;
        }

        juce::StringArray shownNames() const
        {
            juce::StringArray names;
            for (auto* b : browser->getImageList()->getThumbnails())
                names.add (b->nameLabel->getText());
            return names;
        }

        /** The add button on the Projects tab, a name typed into the dialog and OK. */
        void saveProjectAs (const juce::String& name)
        {
            browser->findButton ("addPresetButton")->triggerClick();
            KwNamingDialog* dialog = nullptr;
            pumpUntil ([&]
            {
                // The dialog is found by its component name among the workspace's children. A
                // child of that name but another type casts to null, and the wait goes on.
                for (auto* child : controller.workspace.getChildren())
                    if (child->getName() == "PresetSaveDialog")
                        dialog = dynamic_cast<KwNamingDialog*> (child);
                return dialog != nullptr;
            });
            // A failed ASSERT leaves just this function; the test that called it runs on.
            ASSERT_NE (dialog, nullptr);
            // The safe pointer turns null when the dialog is deleted, which is how the last wait
            // sees it close. That wait also keeps a second save from finding the dialog of the
            // first.
            juce::Component::SafePointer<juce::Component> watch (dialog);
            // The dialog may still be moving or fading in; the name and the OK click wait until
            // its animation has ended.
            ASSERT_TRUE (pumpUntil ([dialog] { return ! dialog->getAnimator().isAnimating (dialog); }));
            dialog->getNameEditor()->setText (name);
            dialog->getOkButton()->triggerClick();
            ASSERT_TRUE (pumpUntil ([&watch] { return watch == nullptr; }));
        }

        WidgetTest::FakeController controller;
        CategoryPresetHost host;
        FakeProjectHost projectHost;
        PresetManagerCategory* browser = nullptr;
    };
}

class CategoryBrowserPanel : public PresetPanelTest
{
protected:
    juce::File root() const { return home.get().getChildFile (".config/Morvane/EffectPresets"); }

    juce::StringArray foldersOnDisk() const
    {
        // Lists the direct subfolders of the root. A directory listing has no promised order, so
        // the names are sorted, with letter case counting: "Projects" comes before "autumn".
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator (root(), false, "*", juce::File::findDirectories))
            names.add (entry.getFile().getFileName());
        names.sort (false);
        return names;
    }
};

TEST_F (CategoryBrowserPanel, CategoriesSortInNaturalOrderAndProjectsComesFirstExactlyOnce)
{
    struct Case
    {
        juce::StringArray folders;
        bool projects;
        juce::StringArray expected;
        // Compared as a set, since both sides are sorted first. It shows whether a Projects folder
        // was made, and that a folder left out of the tabs is still on disk.
        juce::StringArray onDisk;
    };

    // Runs of digits compare as numbers, so "a2" precedes "a10", and 1x, 9, 10 come in that order
    // before "x". In the last case two folders differ in letter case alone: the exact "Projects"
    // becomes the tab, and "projects" is not listed but stays on disk. That case needs a file
    // system that tells the two apart.
    const Case cases[] =
    {
        { { "Style 10", "style 2", "Abc" }, false, { "Abc", "style 2", "Style 10" }, { "Abc", "style 2", "Style 10" } },
        { { "a10", "a2", "b" }, false, { "a2", "a10", "b" }, { "a10", "a2", "b" } },
        { { "x", "1x", "10", "9" }, false, { "1x", "9", "10", "x" }, { "10", "1x", "9", "x" } },
        // No folder named Projects: one is made and comes first.
        { { "Abc" }, true, { "Projects", "Abc" }, { "Abc", "Projects" } },
        // A folder in other letter case is the Projects category; no second one is made.
        { { "Abc", "PROJECTS" }, true, { "PROJECTS", "Abc" }, { "Abc", "PROJECTS" } },
        { { "projects", "Zed", "Projects" }, true, { "Projects", "Zed" }, { "projects", "Projects", "Zed" } },
    };

    for (const auto& c : cases)
    {
        // The cases share one root, so the folders of the case before must go or they would be
        // listed too.
        root().deleteRecursively();
        for (const auto& folder : c.folders)
            ASSERT_TRUE (root().getChildFile (folder).createDirectory());

        // Neither a workspace nor a built panel is needed here: the names come from the folders,
        // the partner and the projects switch.
        PresetManagerCategory browser;
        CategoryPresetHost host;
        browser.callback = &host;
        browser.setProjectsEnabled (c.projects ? 1 : 0);
        EXPECT_EQ (browser.getCategoryNames(), c.expected) << c.folders.joinIntoString ("|");

        auto expectedOnDisk = c.onDisk;
        expectedOnDisk.sort (false);
        EXPECT_EQ (foldersOnDisk(), expectedOnDisk) << c.folders.joinIntoString ("|");
    }
}

TEST_F (CategoryBrowserPanel, TabsShowTheFoldersAndAClickShowsItsPresetsAndIsRemembered)
{
    writeStyle (root().getChildFile ("Autumn"), "Leaf 01");
    writeStyle (root().getChildFile ("Autumn"), "Leaf 02");
    writeStyle (root().getChildFile ("Winter"), "Snow", true, opaque (230, 230, 240));
    // A file that is no preset, to show that the strip leaves it out.
    root().getChildFile ("Autumn").getChildFile ("notes.txt").replaceWithText ("not a preset");

    CategoryBrowser b;
    auto* tabs = b.browser->getTabRow();
    ASSERT_NE (tabs, nullptr);
    EXPECT_EQ (b.tabCaptions(), juce::StringArray ({ "Autumn", "Winter" }));
    EXPECT_EQ (tabs->getTileWidth(), 107);
    EXPECT_EQ (tabs->getSelectedIndex(), 0);
    EXPECT_EQ (b.shownNames(), juce::StringArray ({ "Leaf 01", "Leaf 02" }));
    EXPECT_EQ (b.browser->getPresetFolder(), root().getChildFile ("Autumn"));

    // The layout without an effect choice: the tab row centred between the arrow and the buttons.
    auto* scrollerParent = b.browser->findChildWithID ("mainInsideComponent")->findChildWithID ("scrollerParent");
    ASSERT_NE (scrollerParent, nullptr);
    // The 60 pixels on the left and 150 on the right leave 590 for the tabs. Two tiles of 107 take
    // 214, so the row starts at (590 - 214) / 2 = 188 inside this parent.
    EXPECT_EQ (scrollerParent->getBounds(), juce::Rectangle<int> (60, 0, 800 - 60 - 150, 28));
    EXPECT_EQ (b.browser->getTileScroller()->getBounds(), juce::Rectangle<int> ((590 - 214) / 2, 0, 214, 28));
    EXPECT_EQ (b.browser->getImageList()->getBounds(), juce::Rectangle<int> (0, 28, 800, 113));
    EXPECT_EQ (b.browser->findButton ("presetArrowDownButton")->getBounds(), juce::Rectangle<int> (0, -1, 41, 30));
    EXPECT_EQ (b.browser->findButton ("addPresetButton")->getBounds(), juce::Rectangle<int> (697, -8, 44, 44));
    EXPECT_FALSE (b.browser->findButton ("randomizeEffectButton")->isVisible());
    // The two unused buttons differ: the randomize button exists but is hidden, while the
    // application button is not made at all when the partner names no applications.
    EXPECT_EQ (b.browser->findButton ("changeAppButton"), nullptr);
    WidgetTest::writeSnapshot (b.controller.workspace.createComponentSnapshot (b.controller.workspace.getLocalBounds()),
                               "category_browser.png");

    // triggerClick posts a message instead of acting at once, so the loop must run before the
    // selection can be read.
    tabs->getTile (1)->triggerClick();
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (tabs->getSelectedIndex(), 1);
    EXPECT_EQ (b.shownNames(), juce::StringArray ({ "Snow" }));
    EXPECT_EQ (b.host.settings.getIntValue ("LastPresetCategory", -1), 1);
    EXPECT_EQ (b.host.settingsSaves, 1);
    EXPECT_EQ (b.host.previewRestarts, 1);

    // A thumbnail applies its preset while a picture is open, and not without one.
    b.browser->presetChosen (root().getChildFile ("Winter/Snow.pre").getFullPathName());
    b.host.pictureOpen = false;
    b.browser->presetChosen (root().getChildFile ("Winter/Snow.pre").getFullPathName());
    EXPECT_EQ (b.host.applied, juce::StringArray ({ root().getChildFile ("Winter/Snow.pre").getFullPathName() }));

    // By name: exact names only.
    b.browser->selectCategoryByName ("autumn");
    EXPECT_EQ (tabs->getSelectedIndex(), 1);
    b.browser->selectCategoryByName ("Autumn");
    EXPECT_EQ (tabs->getSelectedIndex(), 0);
    EXPECT_EQ (b.host.settings.getIntValue ("LastPresetCategory", -1), 0);

    // Disabled: a click changes nothing and writes nothing.
    b.browser->setEnabled (false);
    const int saves = b.host.settingsSaves;
    // Calls the handler directly instead of clicking the tile, so the check covers the browser's
    // own handling and does not rest on a disabled tile swallowing the click.
    b.browser->tileChosen (1, tabs, tabs->getTile (1));
    EXPECT_EQ (tabs->getSelectedIndex(), 0);
    EXPECT_EQ (b.host.settingsSaves, saves);
    EXPECT_EQ (b.host.settings.getIntValue ("LastPresetCategory", -1), 0);
}

TEST_F (CategoryBrowserPanel, TheLastCategoryComesBackInTheLayeredModeAndAStaleOneMeansTheFirst)
{
    for (const auto* name : { "Autumn", "Spring", "Winter" })
        writeStyle (root().getChildFile (name), juce::String (name) + " 1");

    // Pairs of stored index and tab shown. Three folders make 0 to 2 valid, so 3 is the first
    // index past the end; it falls back to tab 0, as do 7 and -3.
    const std::pair<int, int> cases[] = { { 2, 2 }, { 7, 0 }, { -3, 0 }, { 3, 0 }, { 0, 0 } };

    for (const auto& [stored, shown] : cases)
    {
        CategoryBrowser b (false, true, stored);
        EXPECT_EQ (b.browser->getTabRow()->getSelectedIndex(), shown) << stored;
        const auto expectedName = juce::StringArray ({ "Autumn", "Spring", "Winter" })[shown] + " 1";
        EXPECT_EQ (b.shownNames(), juce::StringArray ({ expectedName })) << stored;
    }
}

TEST_F (CategoryBrowserPanel, WithoutCategoriesOneUserPresetsTabHasAFolderToSaveInto)
{
    CategoryBrowser b;
    EXPECT_EQ (b.tabCaptions(), juce::StringArray ({ "User Presets" }));
    EXPECT_TRUE (root().getChildFile ("User Presets").isDirectory());
    EXPECT_EQ (b.browser->getPresetFolder(), root().getChildFile ("User Presets"));

    // Without projects the add button saves nothing here (not even a preset dialog).
    b.browser->findButton ("addPresetButton")->triggerClick();
    // The click is a posted message. Without this pump the count below would be 0 even if the
    // button did open a dialog.
    WidgetTest::pumpMessages (30);
    EXPECT_EQ (b.host.saveDialogs, 0);

    // A preset written there shows after the rebuild.
    writeStyle (root().getChildFile ("User Presets"), "Mine");
    b.browser->buildPanel();
    EXPECT_EQ (b.tabCaptions(), juce::StringArray ({ "User Presets" }));
    EXPECT_EQ (b.shownNames(), juce::StringArray ({ "Mine" }));
}

TEST_F (CategoryBrowserPanel, TwoProjectThumbnailsWithinTheDelayOpenTheLastOnceAndTheOverlayGoes)
{
    const auto projects = root().getChildFile ("projects");   // other letter case on disk
    projects.createDirectory();
    projects.getChildFile ("Trip.mvd").replaceWithText ("trip");
    projects.getChildFile ("Home.mvd").replaceWithText ("home");
    writeStyle (root().getChildFile ("Autumn"), "Leaf");

    CategoryBrowser b (true);
    EXPECT_EQ (b.tabCaptions(), juce::StringArray ({ "projects", "Autumn" }));
    EXPECT_EQ (b.shownNames(), juce::StringArray ({ "Home", "Trip" }));
    EXPECT_EQ (foldersOnDisk(), juce::StringArray ({ "Autumn", "projects" }));

    // The strip is sorted by name, so index 0 is Home and index 1 is Trip. The click on Trip comes
    // last, and Trip is the one project opened.
    const auto& thumbs = b.browser->getImageList()->getThumbnails();
    ASSERT_EQ (thumbs.size(), 2u);
    thumbs[0]->triggerClick();
    thumbs[1]->triggerClick();
    // Both clicks are queued before the delay's timer can fire: the open comes once, after both.
    ASSERT_TRUE (pumpUntil ([&] { return b.projectHost.events.contains ("hide"); }));
    // Leaves time for a second open, should one still be pending, to show up in the events
    // compared below.
    WidgetTest::pumpMessages (30);

    // The open failed: the overlay is taken down all the same.
    EXPECT_EQ (b.projectHost.events, juce::StringArray ({ "show:Loading Project...", "open:Trip.mvd", "hide" }));
    // A project thumbnail goes to the projects partner; nothing reaches the preset partner as a
    // preset to apply.
    EXPECT_TRUE (b.host.applied.isEmpty());
}

TEST_F (CategoryBrowserPanel, SavingAProjectOverAnExistingOneAsksAndCancelKeepsItsBytes)
{
    const auto projects = root().getChildFile ("Projects");
    projects.createDirectory();
    const auto trip = projects.getChildFile ("Trip.mvd");
    trip.replaceWithText ("the old trip");

    CategoryBrowser b (true);
    juce::StringArray questions;
    // The answerer holds this by reference, so changing it later changes the reply to the next
    // question: cancel for the first save, OK for the second.
    bool answer = false;
    KwConfirmQuestion::ScopedAnswerer answerer ([&] (const juce::String& title, const juce::String& message)
    {
        questions.add (title + " " + message);
        return answer;
    });

    // The add button on the Projects tab asks for a project name.
    const auto saveAs = [&b] (const juce::String& name) { b.saveProjectAs (name); };

    saveAs ("Trip");
    EXPECT_EQ (questions, juce::StringArray ({ "Replace Project? You already have a project named \"Trip\". Would you like to replace it?" }));
    EXPECT_EQ (trip.loadFileAsString(), "the old trip");
    // After a cancel the delayed write must not even be scheduled. The pump that follows gives a
    // write that was started some other way time to appear in the events.
    EXPECT_FALSE (b.browser->isTimerRunning (PresetManagerCategory::saveProjectTimer));
    WidgetTest::pumpMessages (150);
    EXPECT_TRUE (b.projectHost.events.isEmpty());

    // OK replaces it after the delay, behind the overlay, and the strip lists it.
    answer = true;
    saveAs ("Trip");
    ASSERT_TRUE (pumpUntil ([&] { return ! b.browser->isTimerRunning (PresetManagerCategory::saveProjectTimer); }));
    // The cancelled save added no events, so the list holds just this one save, with the overlay
    // shown before the write and hidden after it.
    EXPECT_EQ (b.projectHost.events, juce::StringArray ({ "show:Saving Project...", "write:Trip.mvd", "hide" }));
    EXPECT_EQ (trip.loadFileAsString(), "written");

    // A new name is written without a question.
    saveAs ("Lake");
    ASSERT_TRUE (pumpUntil ([&] { return projects.getChildFile ("Lake.mvd").existsAsFile(); }));
    // Both questions come from the two saves of Trip; one asked for Lake would make three.
    EXPECT_EQ (questions.size(), 2);
    EXPECT_EQ (b.shownNames(), juce::StringArray ({ "Lake", "Trip" }));
    EXPECT_EQ (b.browser->getTabRow()->getSelectedIndex(), 0);
}

// Category folders named with a byte that is not UTF-8 or a leading "~", and presets and a
// project named so: the tabs and thumbnails show the names readably, each tab lists its own
// folder, and the project is written there under its own bytes.
TEST_F (CategoryBrowserPanel, FolderAndPresetNamesAreTheSystemsBytesAndShownReadably)
{
    // Paths are built as bytes here, because a name with the lone byte E9 is not valid UTF-8 and
    // must reach the disk unchanged.
    const auto rootPath = NativePath::toBytes (root());
    ASSERT_TRUE (root().createDirectory());
    const auto plist = std::string ("<?xml version=\"1.0\"?><plist><dict><key>k</key><string>1</string></dict></plist>");

    // The preset literal is split in two because a hex escape takes in every hex digit after it:
    // "a" and "f" are such digits, so unsplit they would join the escape. In the folder name
    // nothing follows the escape, and no split is needed.
    for (const auto& [folder, preset] : { std::pair<std::string, std::string> ("Caf\xe9", "L\xe9" "af"),
                                          std::pair<std::string, std::string> ("~Winter", "~Snow") })
    {
        ASSERT_TRUE (RawNames::makeFolder (rootPath + "/" + folder));
        ASSERT_TRUE (RawNames::write (rootPath + "/" + folder + "/" + preset + ".pre", plist));
        ASSERT_TRUE (RawNames::write (rootPath + "/" + folder + "/" + preset + ".jpg", jpegBytes (opaque (200, 40, 40))));
    }

    CategoryBrowser b (true);
    // The lone byte E9 is shown as the letter whose UTF-8 form is C3 A9. The caption therefore
    // differs from the name on disk and cannot serve to build the path again.
    EXPECT_EQ (b.tabCaptions(), juce::StringArray (juce::String ("Projects"), juce::String::fromUTF8 ("Caf\xc3\xa9"), juce::String ("~Winter")));

    auto* tabs = b.browser->getTabRow();
    tabs->getTile (1)->triggerClick();
    WidgetTest::pumpMessages (30);
    // Compared as bytes, since the readable caption would not prove that the folder on disk is the
    // one meant.
    EXPECT_EQ (NativePath::toBytes (b.browser->getPresetFolder()), rootPath + "/Caf\xe9");
    EXPECT_EQ (b.shownNames(), juce::StringArray (juce::String::fromUTF8 ("L\xc3\xa9" "af")));
    EXPECT_EQ (NativePath::toBytes (b.browser->getImageList()->getPresetFiles()[0]), rootPath + "/Caf\xe9/L\xe9" "af.pre");
    WidgetTest::writeSnapshot (b.controller.workspace.createComponentSnapshot (b.controller.workspace.getLocalBounds()),
                               "category_browser_names.png");

    tabs->getTile (2)->triggerClick();
    WidgetTest::pumpMessages (30);
    // The leading "~" must stay part of the name. Read as a path of its own, "~Winter" could be
    // taken for a home folder instead of a subfolder of the root.
    EXPECT_EQ (NativePath::toBytes (b.browser->getPresetFolder()), rootPath + "/~Winter");
    EXPECT_EQ (b.shownNames(), juce::StringArray ({ "~Snow" }));

    tabs->getTile (0)->triggerClick();
    WidgetTest::pumpMessages (30);
    b.saveProjectAs ("~Trip");
    ASSERT_TRUE (pumpUntil ([&] { return RawNames::exists (rootPath + "/Projects/~Trip.mvd"); }));
    EXPECT_EQ (b.projectHost.events, juce::StringArray ({ "show:Saving Project...", "write:~Trip.mvd", "hide" }));
}

namespace
{
    /** While it lives, pop-up menus open inside a component instead of on the desktop (a test X
        server has no window manager for menu windows). Without any X server the framework knows
        no screen, and a menu cannot lay itself out: a stand-in screen is listed meanwhile.
    */
    struct MenusInside : public juce::LookAndFeel_V4
    {
        // The former default look is taken in the initialiser list, before this object replaces
        // it; the destructor needs it to put things back.
        explicit MenusInside (juce::Component& c) : host (c), previous (juce::LookAndFeel::getDefaultLookAndFeel())
        {
            juce::LookAndFeel::setDefaultLookAndFeel (this);
        }

        // Open menus are dismissed while this look is still the default, and the former one
        // returns after that.
        ~MenusInside() override
        {
            juce::PopupMenu::dismissAllActiveMenus();
            juce::LookAndFeel::setDefaultLookAndFeel (&previous);
        }

        juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override { return &host; }

        /** The open pop-up menu, or null. */
        juce::Component* openMenu() const
        {
            // The framework names its pop-up windows "menu". Asking for visibility as well leaves
            // out a window that is hidden but not yet deleted.
            for (auto* c : host.getChildren())
                if (c->getName() == "menu" && c->isVisible())
                    return c;
            return nullptr;
        }

        juce::Component& host;
        juce::LookAndFeel& previous;
        StandInScreen screen;
    };
}

TEST_F (CategoryBrowserPanel, TheChangeAppMenuListsTheApplicationsAndSwitchesToTheOneChosen)
{
    CategoryBrowser b (false, false, 0, { "Morvane", "Two Tone", "Sketch" });
    // Declared after the browser, so it is destroyed before the workspace it refers to, and also
    // when an ASSERT ends the test early.
    MenusInside menus (b.controller.workspace);
    auto* change = b.browser->findButton ("changeAppButton");
    ASSERT_NE (change, nullptr) << "two or more applications: the browser offers the choice";
    EXPECT_EQ (change->getTooltip(), "Choose which application you would like to use.");

    // The second entry chosen from the keyboard: the second application, effect 0.
    b.browser->buttonClicked (change);
    ASSERT_TRUE (pumpUntil ([&] { return menus.openMenu() != nullptr; }));
    auto* menu = menus.openMenu();
    EXPECT_EQ (menu->getNumChildComponents(), 3) << "one entry per application";
    // The first down key highlights the first entry, the second moves to the next, and return
    // picks it. Counted from zero that is application 1, the value the partner receives.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (pumpUntil ([&] { return ! b.host.chosenCategories.empty(); }));
    EXPECT_EQ (b.host.chosenCategories, std::vector<int> ({ 1 }));
    // The old window must be gone before the menu is opened again, or the next wait would find it
    // and end too soon.
    ASSERT_TRUE (pumpUntil ([&] { return menus.openMenu() == nullptr; }));

    // Dismissed, the menu chooses nothing.
    b.browser->buttonClicked (change);
    ASSERT_TRUE (pumpUntil ([&] { return menus.openMenu() != nullptr; }));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return menus.openMenu() == nullptr; }));
    // A menu reports its result through the message loop, so a wrong choice needs this time to
    // arrive before the count is read.
    WidgetTest::pumpMessages (50);
    EXPECT_EQ (b.host.chosenCategories.size(), 1u);

    // The browser gone while its menu is open: the choice reaches nobody.
    b.browser->buttonClicked (change);
    ASSERT_TRUE (pumpUntil ([&] { return menus.openMenu() != nullptr; }));
    // Deleting the browser may take the menu window with it. The safe pointer tells whether the
    // window is still there to receive the return key.
    juce::Component::SafePointer<juce::Component> window (menus.openMenu());
    window->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    delete b.browser;
    // Set to null so that the fixture's destructor does not delete the browser a second time.
    b.browser = nullptr;
    if (window != nullptr)
        window->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpUntil ([&] { return menus.openMenu() == nullptr; }));
    WidgetTest::pumpMessages (50);
    // The one choice is still that of the first round; had the return key reached the partner,
    // there would be a second entry.
    EXPECT_EQ (b.host.chosenCategories.size(), 1u);
}
