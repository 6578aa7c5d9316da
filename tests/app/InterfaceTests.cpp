#include "app/Commands.h"
#include "app/MorvaneAppComponent.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "assets/EmbeddedImages.h"
#include "assets/StyleThumbnails.h"
#include "canvas/GenericAppDocument.h"
#include "canvas/KwPanTool.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "layers/LayerManager.h"
#include "panels/PresetManager.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwComponent.h"
#include "widgets/KwLabel.h"
#include "widgets/KwMainMenuButton.h"
#include "AppTestSupport.h"

#include <set>

namespace
{
/** The product controller with the seams that belong to other workspace code counted. */
struct CountingController : public MorvaneAppComponent
{
    int savePresetDialogs = 0, imageSaves = 0, preferences = 0, photoRequests = 0, undos = 0, redos = 0;

    void showSavePresetDialog() override { ++savePresetDialogs; }
    void saveImage() override { ++imageSaves; }
    void showPreferences() override { ++preferences; }
    void getPhoto() override { ++photoRequests; }
    void undo() override { ++undos; MorvaneAppComponent::undo(); }
    void redo() override { ++redos; MorvaneAppComponent::redo(); }
    // No modal chooser or question in these tests: the user cancels.
    juce::File chooseFile (const FileChooserRequest&) override { return {}; }
    SaveChangesAnswer askToSaveChanges() override { return SaveChangesAnswer::cancel; }
};

/** A small picture file for the opener. */
juce::File writePicture (const juce::File& folder)
{
    juce::Image image (juce::Image::ARGB, 96, 64, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::darkblue, 96, 64, false));
    g.fillAll();

    const auto file = folder.getChildFile ("picture.png");
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name || child->getComponentID() == name)
            return child;

    return nullptr;
}

/** Whether two colours are further than tolerance apart in some channel. */
bool unlike (juce::Colour a, juce::Colour b, int tolerance)
{
    return std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance
           || std::abs (a.getBlue() - b.getBlue()) > tolerance;
}

/** Pixels of area in a snapshot further than tolerance in some channel from colour. */
int countUnlike (const juce::Image& shot, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += unlike (shot.getPixelAt (x, y), colour, tolerance) ? 1 : 0;
    return n;
}

/** Pixels where a snapshot of outer differs (by more than 8 in some channel) from part drawn
    alone over the colour under it, across the part's area: few when the part is drawn where it
    stands and nothing covers it.
*/
int countUnlikeDrawnAlone (const juce::Image& shot, juce::Component& outer, juce::Component& part, juce::Colour under)
{
    const auto area = outer.getLocalArea (&part, part.getLocalBounds());
    juce::Image alone (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Graphics g (alone);
        g.fillAll (under);
        g.drawImageAt (part.createComponentSnapshot (part.getLocalBounds()), 0, 0);
    }

    int n = 0;
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            n += unlike (shot.getPixelAt (area.getX() + x, area.getY() + y), alone.getPixelAt (x, y), 8) ? 1 : 0;
    return n;
}
}

/** The program registers its interface pictures before it builds anything; so do the tests. */
static void ensureInterfacePictures()
{
    if (getImageResourceRegistry().size() == 0)
        registerEmbeddedImages();
}

class InterfaceTest : public AppTest
{
protected:
    InterfaceTest()
    {
        ensureInterfacePictures();

        controller = std::make_unique<CountingController>();
        controller->startup();
        controller->buildInterface();
        controller->setTooltips();
    }

    ~InterfaceTest() override
    {
        controller.reset();
    }

    juce::Rectangle<int> boundsOf (const juce::String& name)
    {
        auto* child = childNamed (*controller, name);
        return child != nullptr ? child->getBounds() : juce::Rectangle<int> (-1, -1, -1, -1);
    }

    bool enabled (const juce::String& name)
    {
        auto* child = childNamed (*controller, name);
        return child != nullptr && child->isEnabled();
    }

    void openPicture()
    {
        ASSERT_TRUE (controller->openImage (writePicture (home.get()), false));

        // The preview render holds the workspace under its overlay until it hands back.
        for (int i = 0; i < 3000 && controller->isRendering(); ++i)
            runLoop (20);

        runLoop (20);
        ASSERT_FALSE (controller->isRendering());
    }

    bool commandEnabled (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        controller->getCommandInfo (id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    bool pressKey (const juce::KeyPress& key)
    {
        return controller->getCommandManager()->getKeyMappings()->keyPressed (key, controller.get());
    }

    std::unique_ptr<CountingController> controller;
};

TEST_F (InterfaceTest, ToolbarAndPanelsSitWhereTheLayoutPutsThemAt1024)
{
    ASSERT_EQ (controller->getWidth(), 1024);
    ASSERT_EQ (controller->getHeight(), 768);

    struct Case { const char* name; int x, y, w, h; };
    const Case cases[] =
    {
        { "topBar", 0, 0, 1024, 33 },
        { "topBarShadow", 0, 33, 1024, 8 },
        { "getPhotoButton", 16, 1, 50, 30 },
        { "savePhotoButton", 82, 1, 50, 30 },
        { "cropButton", 296, 1, 50, 30 },        // (1024 - 256 - 130) / 2 - 188 + 165
        { "undoButton", 358, 1, 50, 30 },
        { "zoomInButton", 420, 1, 50, 30 },
        { "panTool", 482, 1, 50, 30 },
        { "zoomOutButton", 544, 1, 50, 30 },
        { "redoButton", 606, 1, 50, 30 },
        { "originalButton", 668, 1, 50, 30 },
        { "infoButton", 844, 1, 50, 30 },
        { "productsButton", 898, 1, 50, 30 },
        { "randomizeButton", 956, 1, 50, 30 },
        { "presetControlComponent", 0, 768, 1024, 140 },   // below the visible area
        { "effectControlComponent", 1024, 33, 256, 735 },  // right of it
        { "arrowRightButton", 735, 33, 41, 30 },
        { "leftArrowButton", 989, 33, 41, 30 },
        { "subToolBarComp", 0, 0, 1024, 30 },
        { "subToolInsideControlComponent", 0, 34, 1024, 29 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (boundsOf (c.name), juce::Rectangle<int> (c.x, c.y, c.w, c.h)) << c.name;

    // The canvas fills the space under the sub-tool bar and reaches one pixel past both panels.
    EXPECT_EQ (controller->getCanvas()->getBounds(), juce::Rectangle<int> (0, 30, 1025, 739));

    // The layout follows the window.
    controller->setSize (1280, 800);
    EXPECT_EQ (boundsOf ("cropButton").getX(), 424);
    EXPECT_EQ (boundsOf ("randomizeButton").getX(), 1212);
    EXPECT_EQ (boundsOf ("effectControlComponent"), juce::Rectangle<int> (1280, 33, 256, 767));
    EXPECT_EQ (controller->getCanvas()->getBounds(), juce::Rectangle<int> (0, 30, 1281, 771));
}

TEST_F (InterfaceTest, FinalTooltipsReplaceTheBuildersExceptUndoAndRandomise)
{
    struct Case { const char* name; const char* tooltip; };
    const Case cases[] =
    {
        { "getPhotoButton", "Load a photo or project" },
        { "savePhotoButton", "Save your image or project" },
        { "cropButton", "Cut out an area of your image hiding the rest" },
        { "zoomInButton", "Zoom in to examine small details : keyboard (+)" },
        { "panTool", "Move your image within the app (spacebar)" },
        { "zoomOutButton", "Zoom Out to view a larger proportion of your image : keyboard (-)" },
        { "redoButton", "Redo the last edit that was undone" },
        { "originalButton", "Hold down to view the original image for a quick comparison" },
        { "infoButton", "Opens up the Product Tips dialog" },
        { "productsButton", "Takes you to our website" },
        { "leftArrowButton", "Click to hide/show layers and settings" },
        { "undoButton", "Undo the last edit" },
        { "randomizeButton", "Randomizes the Styles. This feature creates thousands of variations by switching 'Styles' and adjusting their settings." },
        { "arrowRightButton", "Click to hide the Adjust Tab." },
    };

    for (const auto& c : cases)
    {
        auto* client = dynamic_cast<juce::SettableTooltipClient*> (childNamed (*controller, c.name));
        ASSERT_NE (client, nullptr) << c.name;
        EXPECT_EQ (client->getTooltip(), c.tooltip) << c.name;
    }

    EXPECT_EQ (childNamed (*controller, "savePhotoButton")->getComponentID(), "savePhotoButton");
    EXPECT_TRUE (dynamic_cast<KwMainMenuButton*> (childNamed (*controller, "originalButton"))->getReportsPressAndRelease());
    EXPECT_EQ (childNamed (*controller, "arrowRightButton")->getAlpha(), 0.0f);
    EXPECT_TRUE (controller->getSettings()->getBoolValue (SettingsKeys::freshProject, false));
}

TEST_F (InterfaceTest, OnlyGetPhotoInfoAndProductsReactBeforeAPicture)
{
    EXPECT_FALSE (controller->isInterfaceEnabled());

    for (auto* name : { "getPhotoButton", "infoButton", "productsButton", "leftArrowButton" })
        EXPECT_TRUE (enabled (name)) << name;

    for (auto* name : { "savePhotoButton", "cropButton", "undoButton", "zoomInButton", "zoomOutButton", "redoButton",
                        "originalButton", "randomizeButton", "presetControlComponent" })
        EXPECT_FALSE (enabled (name)) << name;

    // Enabling without a picture is refused.
    controller->enableInterface();
    EXPECT_FALSE (controller->isInterfaceEnabled());
    EXPECT_FALSE (enabled ("savePhotoButton"));

    // No effect goes in before there is a photo under it.
    controller->selectEffectType (1, false);
    EXPECT_EQ (controller->getLayerStack()->getEffectLayer(), nullptr);

    // The pan tool is the current tool from the start.
    auto* pan = dynamic_cast<KwPanTool*> (childNamed (*controller, "panTool"));
    ASSERT_NE (pan, nullptr);
    EXPECT_TRUE (pan->isActive());
    EXPECT_EQ (controller->getCanvas()->getCurrentTool(), pan);
    EXPECT_EQ (controller->getDefaultTool(), pan);
}

TEST_F (InterfaceTest, OpeningAPictureBuildsTheEffectPanelAndTucksTheSubToolBarAway)
{
    ASSERT_NO_FATAL_FAILURE (openPicture());

    EXPECT_TRUE (controller->isInterfaceEnabled());

    for (auto* name : { "getPhotoButton", "savePhotoButton", "cropButton", "undoButton", "zoomInButton",
                        "zoomOutButton", "redoButton", "originalButton", "randomizeButton", "presetControlComponent" })
        EXPECT_TRUE (enabled (name)) << name;

    auto* subBar = childNamed (*controller, "subToolBarComp");
    EXPECT_EQ (subBar->getY(), 3);
    EXPECT_FALSE (subBar->isVisible());
    EXPECT_EQ (controller->getCanvas()->getY(), 33);

    auto* panel = childNamed (*controller, "effectControlComponent");
    auto* title = dynamic_cast<KwLabel*> (panel->getChildComponent (0)->getChildComponent (0));
    ASSERT_NE (title, nullptr);
    EXPECT_EQ (title->getText(), "Morvane");

    controller->selectEffectType (1, false);
    EXPECT_EQ (title->getText(), "Two Tone");
    EXPECT_EQ (controller->getLayerStack()->getEffectLayer()->getClassName(), "TwoTone");

    // Choosing the type that is already there changes nothing.
    auto* before = controller->getLayerStack()->getEffectLayer();
    controller->selectEffectType (1, false);
    EXPECT_EQ (controller->getLayerStack()->getEffectLayer(), before);
}

TEST_F (InterfaceTest, CommandTableHoldsTheIdsKeysAndTexts)
{
    juce::Array<juce::CommandID> ids;
    controller->getAllCommands (ids);
    const juce::Array<juce::CommandID> expected { 0x2011, 0x5000, 0x2000, 0x2001, 0x5001, 0x5002, 0x2010, 0x2002, 0x2003,
                                                  0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x3001, 0x3002, 0x3003,
                                                  0x3004, 0x3005, 0x4008, 0x4001, 0x4004, 0x4007, 0x4002, 0x4005, 0x4006,
                                                  0x4101, 0x4102, 0x11101 };
    EXPECT_EQ (ids, expected);

    const auto ctrl = juce::ModifierKeys::commandModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;

    struct Case { juce::CommandID id; const char* name; juce::KeyPress key; };
    const Case cases[] =
    {
        { 0x2011, "Get Photo...", juce::KeyPress ('o', ctrl, 0) },
        { 0x2000, "Save Preset", juce::KeyPress ('s', ctrl | shift, 0) },
        { 0x2001, "Save Photo...", juce::KeyPress ('s', ctrl, 0) },
        { 0x5002, "New Project", juce::KeyPress ('n', ctrl, 0) },
        { 0x2002, "Undo", juce::KeyPress ('z', ctrl, 0) },
        { 0x2003, "Redo", juce::KeyPress ('z', ctrl | shift, 0) },
        { 0x2007, "Past and Match Style", juce::KeyPress ('v', ctrl | shift | juce::ModifierKeys::altModifier, 0) },
        { 0x2009, "Select All", juce::KeyPress ('a', ctrl, 0) },
        { 0x3001, "Zoom In", juce::KeyPress ('=', ctrl, 0) },
        { 0x3002, "Zoom Out", juce::KeyPress ('-', ctrl, 0) },
        { 0x3003, "Fit In Window", juce::KeyPress ('0', ctrl, 0) },
        { 0x3004, "Actual Size", juce::KeyPress ('1', ctrl, 0) },
        { 0x3005, "Hide Panels", juce::KeyPress (juce::KeyPress::tabKey) },
        { 0x4008, "About Morvane", {} },
        { 0x4001, "Quorbix Info", {} },
        { 0x4002, "Quorbix Products", {} },
        { 0x2010, "Preferences", {} },
    };

    for (const auto& c : cases)
    {
        juce::ApplicationCommandInfo info (c.id);
        controller->getCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.categoryName, "General");

        if (c.key.isValid())
            EXPECT_TRUE (info.defaultKeypresses.contains (c.key)) << c.name;
        else
            EXPECT_TRUE (info.defaultKeypresses.isEmpty()) << c.name;
    }

    juce::ApplicationCommandInfo info (0x2011);
    controller->getCommandInfo (0x2011, info);
    EXPECT_EQ (info.description, "Saves your current effect into a preset");

    // Every id of the table is performed (also those that do nothing); others are not.
    for (auto id : { 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x4005, 0x4004, 0x4007, 0x11101, 0x5000, 0x5002 })
        EXPECT_TRUE (controller->perform (juce::ApplicationCommandTarget::InvocationInfo (id))) << id;

    EXPECT_FALSE (controller->perform (juce::ApplicationCommandTarget::InvocationInfo (0x1234)));
}

TEST_F (InterfaceTest, EnabledStatesFollowThePictureTheModalStateAndToolInteraction)
{
    using namespace WorkspaceCommands;
    const juce::CommandID interfaceRule[] = { savePreset, savePhoto, undo, redo, cut, copy, paste, selectAll, defineDefaults, resetDefaults };
    const juce::CommandID zoomRule[] = { zoomIn, zoomOut, fitInWindow, actualSize };
    const juce::CommandID always[] = { openProject, newProject, preferences, hidePanels, about, info, products, checkForUpdates };

    // No picture: only the commands that need none.
    EXPECT_TRUE (commandEnabled (getPhoto));
    EXPECT_TRUE (commandEnabled (penGesture));
    for (auto id : interfaceRule) EXPECT_FALSE (commandEnabled (id)) << id;
    for (auto id : zoomRule)      EXPECT_FALSE (commandEnabled (id)) << id;
    for (auto id : always)        EXPECT_TRUE (commandEnabled (id)) << id;

    ASSERT_NO_FATAL_FAILURE (openPicture());
    for (auto id : interfaceRule) EXPECT_TRUE (commandEnabled (id)) << id;
    for (auto id : zoomRule)      EXPECT_TRUE (commandEnabled (id)) << id;
    EXPECT_TRUE (commandEnabled (getPhoto));

    // A modal pop-up holds the workspace: a picture is shown, so even Get Photo is off.
    juce::Component popup, second;
    controller->addChildComponent (popup);
    controller->addChildComponent (second);
    controller->beginModal (&popup, true);
    EXPECT_FALSE (controller->isInterfaceEnabled());
    EXPECT_FALSE (commandEnabled (getPhoto));
    EXPECT_FALSE (commandEnabled (savePhoto));
    EXPECT_FALSE (commandEnabled (zoomIn));
    EXPECT_FALSE (enabled ("savePhotoButton"));
    EXPECT_TRUE (enabled ("getPhotoButton"));

    // Two pop-ups: closing the upper one leaves the toolbar off.
    controller->beginModal (&second, true);
    controller->endModal (&second);
    EXPECT_FALSE (controller->isInterfaceEnabled());
    EXPECT_FALSE (controller->getAlertFlag());
    controller->endModal (&popup);
    EXPECT_TRUE (controller->isInterfaceEnabled());
    EXPECT_TRUE (controller->getAlertFlag());
    EXPECT_TRUE (enabled ("savePhotoButton"));

    // A tool interaction keeps zooming possible and blocks re-enabling until it ends.
    controller->beginToolInteraction (&popup);
    EXPECT_FALSE (commandEnabled (savePhoto));
    EXPECT_TRUE (commandEnabled (zoomIn));
    controller->enableInterface();
    EXPECT_FALSE (controller->isInterfaceEnabled());
    controller->endToolInteraction();
    EXPECT_TRUE (controller->isInterfaceEnabled());
    EXPECT_FALSE (controller->isToolInteractionActive());

    controller->removeChildComponent (&popup);
    controller->removeChildComponent (&second);
}

TEST_F (InterfaceTest, ShortcutsReachTheirWorkAndEditKeysAreConsumed)
{
    // Without a picture Ctrl+O is the only one of these that runs.
    EXPECT_TRUE (pressKey (juce::KeyPress ('o', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (controller->photoRequests, 1);
    EXPECT_FALSE (pressKey (juce::KeyPress ('s', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (controller->imageSaves, 0);

    ASSERT_NO_FATAL_FAILURE (openPicture());
    const auto ctrl = juce::ModifierKeys::commandModifier;
    EXPECT_TRUE (pressKey (juce::KeyPress ('s', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (controller->savePresetDialogs, 1);
    EXPECT_EQ (controller->imageSaves, 0);
    EXPECT_TRUE (pressKey (juce::KeyPress ('s', ctrl, 0)));
    EXPECT_EQ (controller->imageSaves, 1);
    EXPECT_TRUE (pressKey (juce::KeyPress ('z', ctrl, 0)));
    EXPECT_TRUE (pressKey (juce::KeyPress ('z', ctrl | juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (controller->undos, 1);
    EXPECT_EQ (controller->redos, 1);

    for (auto c : { 'x', 'c', 'v' })
        EXPECT_TRUE (pressKey (juce::KeyPress (c, ctrl, 0))) << c;

    // Zoom keys reach the canvas.
    const float zoom = controller->getCanvas()->getZoom();
    EXPECT_TRUE (pressKey (juce::KeyPress ('=', ctrl, 0)));

    for (int i = 0; i < 250 && controller->getCanvas()->getZoom() <= zoom; ++i)
        runLoop (20);

    EXPECT_GT (controller->getCanvas()->getZoom(), zoom);
}

TEST_F (InterfaceTest, MenusShowTheProductsItems)
{
    EXPECT_EQ (controller->getMenuBarNames(), juce::StringArray ({ "File", "Edit", "Window", "Help" }));

    auto itemsOf = [this] (int index)
    {
        juce::StringArray texts;

        const auto menu = controller->getMenuForIndex (index, {});

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            texts.add (it.getItem().isSeparator ? "-" : it.getItem().text);

        return texts;
    };

    // No application object here, so no quit item.
    EXPECT_EQ (itemsOf (0), juce::StringArray ({ "Get Photo...", "Save Photo...", "-", "Save Preset", "-", "Preferences", "-" }));
    EXPECT_EQ (itemsOf (1), juce::StringArray ({ "Undo", "Redo", "-" }));
    EXPECT_EQ (itemsOf (2), juce::StringArray ({ "Zoom In", "Zoom Out", "Fit In Window", "Actual Size", "-", "Hide Panels" }));
    EXPECT_EQ (itemsOf (3), juce::StringArray ({ "About Morvane", "-", "Quorbix Info", "Quorbix Products" }));
    EXPECT_TRUE (itemsOf (4).isEmpty());
}

TEST_F (InterfaceTest, AboutBoxDrawsItsIconTextAndShadowIsModalAndClosesOnRequest)
{
    ASSERT_NO_FATAL_FAILURE (openPicture());
    ASSERT_TRUE (controller->perform (juce::ApplicationCommandTarget::InvocationInfo (WorkspaceCommands::about)));

    auto* box = dynamic_cast<KwComponent*> (childNamed (*controller, "aboutBox"));
    ASSERT_NE (box, nullptr);
    EXPECT_TRUE (box->isCurrentlyModal (false));
    EXPECT_FALSE (controller->isInterfaceEnabled());
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (1024 / 2 - 200, 768 / 2 - 98, 400, 197));

    auto* rounded = box->getChildComponent (0);
    ASSERT_NE (rounded, nullptr);
    EXPECT_EQ (rounded->getName(), "aboutBoxRounded");

    juce::StringArray texts;
    for (auto* child : rounded->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            texts.add (label->getName() + "=" + label->getText());

    EXPECT_EQ (texts, juce::StringArray ({ "AboutBoxNameLabel=Morvane - x64", "AboutBoxCompanyLabel=Quorbix Software",
                                           "AboutBoxVersionLabel=Version : 1.38" }));

    // The application's icon, at the left.
    KwImageComponent* icon = nullptr;
    for (auto* child : rounded->getChildren())
        if (auto* image = dynamic_cast<KwImageComponent*> (child))
            icon = image;

    ASSERT_NE (icon, nullptr);
    EXPECT_TRUE (icon->getImage().isValid());
    EXPECT_EQ (icon->getBounds(), juce::Rectangle<int> (34, 33, 130, 130));
    const auto snapshot = box->createComponentSnapshot (box->getLocalBounds());
    const auto snapshotFolder = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", home.get().getFullPathName());
    const auto file = juce::File (snapshotFolder).getChildFile ("AboutBoxInWorkspace.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));

    // The box's pixels: a dark rounded panel inset 30 pixels, with a light outline and a soft
    // black shadow round it that fades outwards; the rest of the box is clear.
    const auto panel = juce::Colour::greyLevel (0.21f);
    const juce::Rectangle<int> panelArea (30, 30, 340, 137);
    ASSERT_EQ (rounded->getBounds(), box->getLocalBounds());
    EXPECT_EQ (countUnlike (snapshot, { 174, 36, 185, 16 }, panel, 2), 0) << "the panel's grey above the labels";
    EXPECT_EQ (countUnlike (snapshot, { 174, 112, 185, 50 }, panel, 2), 0) << "the panel's grey below the labels";
    EXPECT_GT (snapshot.getPixelAt (panelArea.getCentreX(), panelArea.getY()).getBrightness(), 0.7f) << "the outline";
    EXPECT_GT (snapshot.getPixelAt (panelArea.getRight(), panelArea.getCentreY()).getBrightness(), 0.7f) << "the outline";
    const auto corner = snapshot.getPixelAt (panelArea.getRight() - 2, panelArea.getY() + 1);
    EXPECT_LT (corner.getBrightness(), 0.1f) << "the panel's corner is rounded off";
    EXPECT_GT (corner.getAlpha(), 40) << "the shadow shows past the rounded corner";
    const auto nearShadow = snapshot.getPixelAt (panelArea.getCentreX(), panelArea.getBottom() + 3);
    const int farShadow = snapshot.getPixelAt (panelArea.getCentreX(), panelArea.getBottom() + 9).getAlpha();
    EXPECT_GT (nearShadow.getAlpha(), 40) << "the shadow under the panel";
    EXPECT_EQ (nearShadow.getBrightness(), 0.0f) << "a black shadow";
    EXPECT_GT (nearShadow.getAlpha(), farShadow + 30) << "the shadow fades outwards";
    EXPECT_EQ (snapshot.getPixelAt (1, 1).getAlpha(), 0) << "clear beyond the shadow";

    // The icon covers its square with the application's picture, drawn there as it draws alone;
    // each label's near-white text shows in its own place.
    const auto iconArea = icon->getBounds();
    EXPECT_GT (countUnlike (snapshot, iconArea, panel, 16), iconArea.getWidth() * iconArea.getHeight() / 4) << "the icon's picture";
    EXPECT_LT (countUnlikeDrawnAlone (snapshot, *box, *icon, panel), iconArea.getWidth() * iconArea.getHeight() / 100);

    for (auto* child : rounded->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
        {
            SCOPED_TRACE (label->getText());
            int light = 0;
            for (int y = label->getY(); y < label->getBottom(); ++y)
                for (int x = label->getX(); x < label->getRight(); ++x)
                    light += snapshot.getPixelAt (x, y).getBrightness() > 0.7f ? 1 : 0;
            EXPECT_GT (light, 4 * label->getText().length()) << "the text drawn light";
            EXPECT_EQ (countUnlikeDrawnAlone (snapshot, *box, *label, panel), 0);
        }

    box->requestClose();
    EXPECT_EQ (childNamed (*controller, "aboutBox"), nullptr);
    EXPECT_TRUE (controller->isInterfaceEnabled());
}

TEST_F (InterfaceTest, OriginalToolsAndKeysFollowTheirRules)
{
    // No picture: keys are not taken.
    EXPECT_FALSE (controller->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));

    ASSERT_NO_FATAL_FAILURE (openPicture());
    auto* canvas = controller->getCanvas();

    controller->showOriginal (true);
    EXPECT_TRUE (controller->isShowingOriginal());
    EXPECT_EQ (canvas->getImage(), controller->getWorkingPicture());

    controller->showOriginal (false);
    EXPECT_FALSE (controller->isShowingOriginal());
    EXPECT_NE (canvas->getImage(), controller->getWorkingPicture());

    // Space alone is taken for panning; a plain letter goes nowhere.
    EXPECT_TRUE (controller->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (controller->keyPressed (juce::KeyPress ('q')));

    // Selecting the effect again switched the tool off; activating none keeps none.
    auto* pan = controller->getDefaultTool();
    controller->activateTool (pan);
    EXPECT_EQ (controller->getCurrentTool(), pan);
    controller->activateTool (nullptr);
    EXPECT_EQ (controller->getCurrentTool(), nullptr);
    EXPECT_EQ (canvas->getCurrentTool(), nullptr);
    EXPECT_FALSE (pan->isActive());

    // With a pop-up modal the canvas takes no keys.
    juce::Component popup;
    controller->addChildComponent (popup);
    controller->beginModal (&popup, false);
    EXPECT_FALSE (controller->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (controller->keyStateChanged (true));
    controller->endModal (&popup);
    controller->removeChildComponent (&popup);
}

/** The interface test with the built-in styles' thumbnails embedded, as the program has them. */
struct EmbeddedStyleThumbnails
{
    EmbeddedStyleThumbnails() { setBuiltInStyleThumbnailSource (&getEmbeddedStyleThumbnail); }
    ~EmbeddedStyleThumbnails() { setBuiltInStyleThumbnailSource (nullptr); }
};

class WorkspaceSnapshotTest : private EmbeddedStyleThumbnails,
                              public InterfaceTest
{
};

namespace
{
/** How many opaque pixels of part's own snapshot differ from where whole (a snapshot of part's
    parent) shows them; pixels under a visible sibling in front of part are not compared.
    @param compared  receives the number of pixels compared
*/
int pixelsShownDifferently (const juce::Image& whole, juce::Component& part, int& compared)
{
    const auto alone = part.createComponentSnapshot (part.getLocalBounds(), true, 1.0f);
    juce::RectangleList<int> inFront;
    auto* parent = part.getParentComponent();
    for (int i = parent->getIndexOfChildComponent (&part) + 1; i < parent->getNumChildComponents(); ++i)
        if (auto* sibling = parent->getChildComponent (i); sibling->isVisible())
            inFront.add (sibling->getBounds());

    int differing = 0;
    compared = 0;
    for (int y = 0; y < alone.getHeight(); ++y)
        for (int x = 0; x < alone.getWidth(); ++x)
        {
            const auto own = alone.getPixelAt (x, y);
            const auto at = part.getPosition() + juce::Point<int> (x, y);
            if (own.getAlpha() != 255 || inFront.containsPoint (at))
                continue;
            ++compared;
            const auto there = whole.getPixelAt (at.x, at.y);
            if (std::abs (own.getRed() - there.getRed()) > 2 || std::abs (own.getGreen() - there.getGreen()) > 2
                || std::abs (own.getBlue() - there.getBlue()) > 2)
                ++differing;
        }
    return differing;
}
}

TEST_F (WorkspaceSnapshotTest, SnapshotOfTheWorkspace)
{
    ASSERT_NO_FATAL_FAILURE (openPicture());

    controller->dockEffectPanelInside();
    auto* browser = controller->getStyleBrowserComponent();
    ASSERT_NE (browser, nullptr);
    setBoundsExpression (*browser, "0, parent.height - 140, left + parent.width, top + 140");
    auto* canvas = controller->getCanvas();
    canvas->fitInWindow (false);

    const auto snapshot = controller->createComponentSnapshot (controller->getLocalBounds());
    ASSERT_EQ (snapshot.getBounds(), juce::Rectangle<int> (0, 0, 1024, 768));

    const auto file = TestFiles::binaryDir().getChildFile ("snapshots").getChildFile ("workspace-1024.png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (snapshot, out));

    // The canvas shows the painted picture where it places it: the picture's orange corner at the
    // left, its dark blue one at the right (the paper's grain aside).
    auto* painted = canvas->getImage();
    ASSERT_NE (painted, nullptr);
    const auto r = canvas->getImageViewBounds();
    for (const auto fraction : { juce::Point<float> (0.1f, 0.2f), juce::Point<float> (0.5f, 0.5f), juce::Point<float> (0.9f, 0.8f) })
    {
        const juce::Point<float> view (r.left + fraction.x * (r.right - r.left), r.top + fraction.y * (r.bottom - r.top));
        const auto at = canvas->viewToImage (view);
        const auto expected = juce::Colour ((std::uint8_t) (painted->getPixel ((int) at.x, (int) at.y) >> 8),
                                            (std::uint8_t) (painted->getPixel ((int) at.x, (int) at.y) >> 16),
                                            (std::uint8_t) (painted->getPixel ((int) at.x, (int) at.y) >> 24));
        const auto where = controller->getLocalPoint (canvas, view).toInt();
        const auto shown = snapshot.getPixelAt (where.x, where.y);
        EXPECT_NEAR (shown.getRed(), expected.getRed(), 40) << where.toString();
        EXPECT_NEAR (shown.getGreen(), expected.getGreen(), 40) << where.toString();
        EXPECT_NEAR (shown.getBlue(), expected.getBlue(), 40) << where.toString();
    }
    const auto left = controller->getLocalPoint (canvas, juce::Point<float> (r.left + 10.0f, (r.top + r.bottom) / 2)).toInt();
    const auto right = controller->getLocalPoint (canvas, juce::Point<float> (r.right - 10.0f, (r.top + r.bottom) / 2)).toInt();
    EXPECT_GT (snapshot.getPixelAt (left.x, left.y).getRed(), snapshot.getPixelAt (right.x, right.y).getRed() + 100);
    EXPECT_GT (snapshot.getPixelAt (right.x, right.y).getBlue(), snapshot.getPixelAt (left.x, left.y).getBlue() + 100);

    // The docked effect panel and the style browser along the bottom show in the workspace as
    // each paints alone, nothing over them.
    auto* panel = childNamed (*controller, "effectControlComponent");
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getRight(), 1024);
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 768 - 140, 1024, 140));
    for (auto* part : { panel, browser })
    {
        ASSERT_EQ (part->getParentComponent(), controller.get());
        int compared = 0;
        const int differing = pixelsShownDifferently (snapshot, *part, compared);
        EXPECT_GT (compared, part->getWidth() * part->getHeight() / 2) << part->getComponentID();
        EXPECT_LT (differing, compared / 1000 + 1) << part->getComponentID();
    }

    // The browser's style thumbnails are drawn (not the empty buttons' dark squares): the strip
    // holds many colours.
    std::set<juce::uint32> colours;
    for (int y = browser->getY() + 30; y < browser->getBottom() - 20; y += 2)
        for (int x = 0; x < 1024; x += 2)
            colours.insert (snapshot.getPixelAt (x, y).getARGB() & 0xf8f8f8f8u);
    EXPECT_GT (colours.size(), 200u);
}

namespace
{
/** Records the arrow buttons the panel toggle hands on, and plays the style browser. */
struct ArrowRecorder : public CountingController
{
    struct Browser : public juce::Component, public juce::Button::Listener
    {
        juce::StringArray received;
        void buttonClicked (juce::Button* b) override { received.add (b->getName()); }
    };

    ~ArrowRecorder() override { removeChildComponent (&browser); }

    juce::StringArray arrows;
    Browser browser;

    void buttonClicked (juce::Button* b) override { arrows.add (b->getName()); }

    void useRecordingBrowser()
    {
        addAndMakeVisible (browser);
        browser.setBounds (0, getHeight(), getWidth(), 140);
        styleBrowserComponent = &browser;
    }

    void markTabToggled() { tabToggledPanels = true; }
};
}

TEST_F (AppTest, HidePanelsBringsBothBackOrHidesThoseShown)
{
    ensureInterfacePictures();
    ArrowRecorder c;
    c.startup();
    c.buildInterface();
    c.useRecordingBrowser();

    auto toggle = [&c] (juce::ApplicationCommandTarget::InvocationInfo::InvocationMethod how)
    {
        c.arrows.clear();
        c.browser.received.clear();
        juce::ApplicationCommandTarget::InvocationInfo info (WorkspaceCommands::hidePanels);
        info.invocationMethod = how;
        EXPECT_TRUE (c.perform (info));
    };

    const auto fromMenu = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;

    // Both hidden: both come back.
    toggle (fromMenu);
    EXPECT_EQ (c.browser.received, juce::StringArray ("upArrowButton"));
    EXPECT_EQ (c.arrows, juce::StringArray ("leftArrowButton"));

    // Only the effect panel shown: it hides, the style browser stays hidden.
    c.dockEffectPanelInside();
    toggle (fromMenu);
    EXPECT_TRUE (c.browser.received.isEmpty());
    EXPECT_EQ (c.arrows, juce::StringArray ("arrowRightButton"));

    // Both shown: both hide.
    c.browser.setTopLeftPosition (0, c.getHeight() - 140);
    toggle (fromMenu);
    EXPECT_EQ (c.browser.received, juce::StringArray ("presetArrowDownButton"));
    EXPECT_EQ (c.arrows, juce::StringArray ("arrowRightButton"));

    // A Tab press the key-state rule has already handled toggles once, not twice.
    c.markTabToggled();
    toggle (juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress);
    EXPECT_TRUE (c.arrows.isEmpty());
    toggle (juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress);
    EXPECT_EQ (c.arrows, juce::StringArray ("arrowRightButton"));
}

TEST_F (AppTest, ClosingWhileThePreviewRendersJoinsTheWorker)
{
    ensureInterfacePictures();
    auto c = std::make_unique<CountingController>();
    c->startup();
    c->buildInterface();
    ASSERT_TRUE (c->openImage (writePicture (home.get()), false));
    EXPECT_TRUE (c->isRendering());
    c.reset();
    runLoop (50);
}

TEST_F (AppTest, SwitchingTheEffectTypeWhileThePreviewRendersIsSafe)
{
    ensureInterfacePictures();
    CountingController c;
    c.startup();
    c.buildInterface();
    ASSERT_TRUE (c.openImage (writePicture (home.get()), false));
    EXPECT_TRUE (c.isRendering());
    c.selectEffectType (1, true);
    EXPECT_EQ (c.getLayerStack()->getEffectLayer()->getClassName(), "TwoTone");

    for (int i = 0; i < 3000 && c.isRendering(); ++i)
        runLoop (20);
}

TEST (InterfaceCategories, TwoCategoriesMakeTheBrowserTallerNamedAndSelectedOnTheCurrentOne)
{
    ensureInterfacePictures();
    CountingController controller;
    controller.startup();
    controller.addCategory ("Second", {});   // the current category from now on
    controller.registerLayerType (controller.getCategories()[0].prototypes[0]);
    controller.buildInterface();

    auto* browser = controller.getStyleBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (getBoundsExpression (*browser).endsWith ("top + 170")) << getBoundsExpression (*browser);
    ASSERT_NE (browser->getApplicationTiles(), nullptr);
    EXPECT_EQ (browser->getApplicationTiles()->getSelectedIndex(), 1);
}
