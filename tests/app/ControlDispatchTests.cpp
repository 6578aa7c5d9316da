/*
 * Checks which controller operation each control of the main window reaches. DispatchController
 * replaces the operations with counters, and a test clicks a button or reports a component, then
 * compares the whole tally with the expected one. Clicks made through the click helper are posted
 * and need the message loop, while direct calls to controlChanged or buttonClicked take effect
 * before they return. Counts add up until reset() is called, so each step either starts from an
 * empty tally or relies on the earlier steps having counted nothing. Later tests also follow the
 * panel slide, the undo snapshots and the render requests that a change sets off.
 */
#include "app/MorvaneAppComponent.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "canvas/GenericAppDocument.h"
#include "document/FreshProject.h"
#include "layers/LayerManager.h"
#include "layers/Watercolor.h"
#include "support/MessageLoop.h"
#include "support/TestPictures.h"
#include "widgets/KwMainMenuButton.h"
#include "widgets/KwPluginAlertComponent.h"
#include "AppTestSupport.h"

#include <map>

namespace
{
/** The product controller with every operation the controls reach counted by name. The
    operations other workspace code supplies are only counted; undo, redo, the render hand-back
    and the original view also run. Render requests are counted, not started, unless asked for.
*/
struct DispatchController : public MorvaneAppComponent
{
    // Tally by action name. An argument that matters becomes part of the name, as in
    // "quitForHost:0". An action that never ran has no entry at all, so comparing whole maps also
    // catches an unexpected extra action.
    std::map<juce::String, int> calls;
    // Kept apart from calls: a map comparison says nothing about snapshots or render requests, so
    // a test has to check these two by themselves.
    int undoPushes = 0, renderRequests = 0;
    bool startRenders = false;
    // Both are null until a test sets them, which stands for a crop panel that is not open. They
    // are only handed out by the getters below and are not owned here.
    juce::Component* cropApplyButton = nullptr;
    juce::Component* cropBox = nullptr;

    void count (const juce::String& action) { ++calls[action]; }

    void getPhoto() override                               { count ("getPhoto"); }
    void quitForHost (int exitCode) override               { count ("quitForHost:" + juce::String (exitCode)); }
    void saveImage() override                              { count ("saveImage"); }
    void randomizeEffect() override                        { count ("randomizeEffect"); }
    void showInfoPage() override                           { count ("showInfoPage"); }
    void showProductTips() override                        { count ("showProductTips"); }
    void openProductsPage() override                       { count ("openProductsPage"); }
    // The name of the sender goes into the key, so a test sees which button was passed on as well
    // as that the menu was asked for. The sender must not be null.
    void showSharePopup (juce::Component* b) override      { count ("showSharePopup:" + b->getName()); }
    void openCropPanel() override                          { count ("openCropPanel"); }
    juce::Component* getCropApplyButton() override         { return cropApplyButton; }
    void applyCrop() override                              { count ("applyCrop"); }
    juce::Component* getCropCallOutBox() override          { return cropBox; }
    void cropCallOutBoxDismissed() override                { count ("cropBoxDismissed"); }
    void slidePreferencesDialogOut() override              { count ("slidePreferencesDialogOut"); }
    // Counted before the base runs, so the call is recorded even when there is nothing to undo.
    void undo() override                                   { count ("undo"); MorvaneAppComponent::undo(); }
    void redo() override                                   { count ("redo"); MorvaneAppComponent::redo(); }
    void takeRenderedPreview() override                    { count ("takeRenderedPreview"); MorvaneAppComponent::takeRenderedPreview(); }
    void showOriginal (bool show) override                 { count (show ? "showOriginal(true)" : "showOriginal(false)"); MorvaneAppComponent::showOriginal (show); }
    void pushUndoSnapshot() override                       { ++undoPushes; MorvaneAppComponent::pushUndoSnapshot(); }

    void startPreviewRender (bool overlay, const KwFloatRect* rect) override
    {
        // Counted before the switch is looked at, so the number is that of requests and not of
        // renders begun. With startRenders off the request ends here and leaves the layer
        // unpainted.
        ++renderRequests;

        if (startRenders)
            MorvaneAppComponent::startPreviewRender (overlay, rect);
    }

    /** Opens a generated picture as a fresh project under the Watercolor effect, then forgets
        what that counted.
    */
    Layer* openPicture()
    {
        // The project is started only if the picture was accepted. Either failure gives null,
        // which callers must check before they use the layer.
        if (! document.setPicture (TestPictures::makePhotoLike (96, 64)) || ! FreshProject::start (document, *layerStack, this))
            return nullptr;

        // Emptied before the push, so the history begins with the opened picture and holds nothing
        // pushed during the start. Tests that count undo steps rely on this.
        undoStack.clear();
        pushUndoSnapshot();
        // The canvas first shares the working picture itself. The hand-back that follows puts a
        // painted image there, and the test of the original view depends on the two being
        // different objects.
        canvas->setImage (KwRef<KwImageRgbaBytes>::share (getWorkingPicture()));
        takeRenderedPreview();
        // Has to come last: the push and the hand-back above are both counted, and a test would
        // otherwise start with one undo push and one "takeRenderedPreview" already in the tally.
        reset();
        return layerStack->getEffectLayer();
    }

    // Clears the counts only. The host kind, startRenders and the crop pointers stay as a test set
    // them.
    void reset()
    {
        calls.clear();
        undoPushes = renderRequests = 0;
    }

    // The tests use 2 for running inside a host and 0 for running on its own.
    void setHostKind (int kind) { hostKind = kind; }
    EaseComponentAnimator& slideAnimator() { return effectPanelAnimator; }
};

/** Stands in for the style browser: a child with its component ID whose button handler records
    what it is handed.
*/
struct StyleBrowserStandIn : public juce::Component, public juce::Button::Listener
{
    explicit StyleBrowserStandIn (DispatchController& c) : controller (c) { setComponentID ("presetControlComponent"); }
    // The prefix tells a click passed on to the style browser from the controller's own
    // "randomizeEffect" action.
    void buttonClicked (juce::Button* b) override { controller.count ("styleBrowser:" + b->getName()); }
    DispatchController& controller;
};

/** The base controller: no share menu, so the save button saves. */
struct BaseController : public GenericAppComponent
{
    int saves = 0;
    void saveImage() override { ++saves; }
};

/** A named child of the controller (which owns it) reporting to its button handler, as the
    toolbar's buttons do.
*/
juce::Button& addToolbarButton (GenericAppComponent& controller, const juce::String& name)
{
    // The image and the text stay empty because the dispatch under test goes by the button's name.
    auto* button = new KwMainMenuButton (name, juce::Image(), juce::String());
    button->addListener (&controller);
    controller.addAndMakeVisible (button);
    return *button;
}

/** A plain child of the controller (which owns it) with a component ID. */
juce::Component& addPart (GenericAppComponent& controller, const juce::String& id, juce::Rectangle<int> bounds)
{
    // The constructor sets only the component's name. JUCE keeps the component ID separately, so
    // it needs the call below.
    auto* part = new juce::Component (id);
    part->setComponentID (id);
    controller.addAndMakeVisible (part);
    part->setBounds (bounds);
    return *part;
}

/** Clicks button the way the framework does (asynchronously) and delivers the click. */
void click (juce::Button& button)
{
    // triggerClick only posts the click, so no listener has run when it returns; the message loop
    // must deliver it first. A failed ASSERT leaves just this helper, and the calling test goes on
    // to its own checks.
    button.triggerClick();
    ASSERT_TRUE (TestMessageLoop::deliverPosted()) << "the click did not arrive";
}

// The expected tally for exactly one call of one action. A second call, such as undo counted
// twice, or any other action beside it makes the comparison fail.
std::map<juce::String, int> single (const juce::String& action)
{
    return { { action, 1 } };
}
}

// The controller is a member of the derived class, so it is built after AppTest has set up HOME
// and the framework, and destroyed before AppTest destroys the shared objects. Its startup
// therefore meets an empty settings folder.
class ControlDispatchTest : public AppTest
{
protected:
    ControlDispatchTest()
    {
        controller.startup();
        // The slide test does its arithmetic with this size: a panel 256 wide starts at 768, and
        // one that has slid out stands at 1024.
        controller.setSize (1024, 768);
    }

    DispatchController controller;
};

TEST_F (ControlDispatchTest, EveryToolbarButtonReachesItsOneAction)
{
    ASSERT_NE (controller.openPicture(), nullptr);
    // Added before the loop, because the "randomizeEffectButton" case expects its click to be
    // passed on to this child.
    controller.addAndMakeVisible (new StyleBrowserStandIn (controller));

    // An empty expected map means that the click arrives and no counted operation follows.
    struct Case { const char* name; std::map<juce::String, int> expected; };
    const Case cases[] =
    {
        { "getPhotoButton",        single ("getPhoto") },
        { "savePhotoButton",       single ("showSharePopup:savePhotoButton") },   // the product's share and save menu
        { "cropButton",            single ("openCropPanel") },
        { "undoButton",            single ("undo") },
        { "redoButton",            single ("redo") },
        { "renderButton",          single ("takeRenderedPreview") },
        { "randomizeButton",       single ("randomizeEffect") },
        { "randomizeEffectButton", single ("styleBrowser:randomizeEffectButton") },
        { "infoButton",            single ("showInfoPage") },
        { "productsButton",        single ("openProductsPage") },
        { "cancelPreferenceButton",   single ("slidePreferencesDialogOut") },
        { "savePreferenceDoneButton", single ("slidePreferencesDialogOut") },
        { "zoomInButton",          {} },   // the canvas's, not the controller's
        { "RandomizeButton",       {} },   // names compare exactly
        { "",                      {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& button = addToolbarButton (controller, c.name);
        controller.reset();
        click (button);
        EXPECT_EQ (controller.calls, c.expected);
        // Holds for undo and redo too, although both run their real code: moving through the
        // history adds nothing to it.
        EXPECT_EQ (controller.undoPushes, 0);
        // A JUCE component leaves its parent when it is deleted, so the controller will not delete
        // the button again and the next case starts without it.
        delete &button;
    }

    // A null sender and a report of an unknown component change nothing.
    controller.reset();
    controller.controlChanged (nullptr);
    // The name begins with "undoButton", so a handler that compared only the start of a name would
    // count an undo here.
    juce::Label label ("undoButtonLabel");
    controller.controlChanged (&label);
    EXPECT_TRUE (controller.calls.empty());
}

TEST_F (ControlDispatchTest, CropCasesGoByIdentityNotByName)
{
    auto& cropButton = addToolbarButton (controller, "cropButton");
    juce::TextButton stray ("cropButton");   // the same name, but not the toolbar's button
    // This report is a direct call, so the tally can be read at once without running the message
    // loop.
    controller.controlChanged (&stray);
    EXPECT_TRUE (controller.calls.empty());

    click (cropButton);
    EXPECT_EQ (controller.calls, single ("openCropPanel"));

    // "applyButton" counts only while it is the open crop panel's.
    juce::TextButton applyButton ("applyButton");
    juce::Component box ("cropBox");
    controller.reset();
    // Both crop pointers are still null, so neither component is the open panel's, whatever its
    // name is.
    controller.controlChanged (&applyButton);
    controller.controlChanged (&box);
    EXPECT_TRUE (controller.calls.empty());

    controller.cropApplyButton = &applyButton;
    controller.cropBox = &box;
    controller.controlChanged (&applyButton);
    controller.controlChanged (&box);
    // The tally was last cleared before the two refused reports, so one count each also shows that
    // those left nothing behind.
    EXPECT_EQ (controller.calls, (std::map<juce::String, int> { { "applyCrop", 1 }, { "cropBoxDismissed", 1 } }));
}

TEST_F (ControlDispatchTest, ProductTipsAndTheBaseSaveButton)
{
    // Differs from DispatchController in this one answer, which turns the same info button from
    // "showInfoPage", as the toolbar test expects, to "showProductTips".
    struct TipsController : public DispatchController
    {
        bool offersProductTips() override { return true; }
    };

    TipsController tips;
    juce::TextButton info ("infoButton");
    tips.buttonClicked (&info);
    EXPECT_EQ (tips.calls, single ("showProductTips"));

    // Without the product's share menu the save button saves at once.
    BaseController base;
    juce::TextButton save ("savePhotoButton");
    base.buttonClicked (&save);
    EXPECT_EQ (base.saves, 1);
}

TEST_F (ControlDispatchTest, PluginQuitQuestionIsAnsweredOnlyInsideAHost)
{
    controller.setHostKind (2);

    /** Asks to quit and answers the question the controller shows with one of its buttons. */
    auto answer = [this] (juce::Button* (KwPluginAlertComponent::*button)() const noexcept) -> KwPluginAlertComponent*
    {
        // Inside a host the request is refused for now, since the answer comes later through the
        // question's buttons. The lambda returns a value, so it cannot use ASSERT; it reports
        // failure by returning null, which the callers check.
        EXPECT_FALSE (controller.requestQuit());
        KwPluginAlertComponent* question = nullptr;

        // A question answered earlier may still be a child while it goes away, so those being
        // dismissed are passed over.
        for (auto* child : controller.getChildren())
            if (auto* alert = dynamic_cast<KwPluginAlertComponent*> (child); alert != nullptr && ! alert->isDismissing())
                question = alert;

        if (question == nullptr)
            return nullptr;

        EXPECT_EQ (question->getName(), "pluginQuitAlert");
        // The button is clicked once the question has stopped moving. The wait ends after five
        // seconds by default and its result is not checked, so the click is sent in either case.
        runLoopUntil ([question] { return ! question->getAnimator().isAnimating (question); });
        (question->*button)()->triggerClick();
        // The click is only posted, so the question still exists here. Once the loop runs it may
        // be deleted, so callers must not use the bare pointer after that.
        return question;
    };

    // Apply saves, which inside a host writes the picture back.
    ASSERT_NE (answer (&KwPluginAlertComponent::getApplyButton), nullptr);
    // Waits for whichever action comes first; the exact comparison below then tells whether it was
    // the right one.
    ASSERT_TRUE (runLoopUntil ([this] { return ! controller.calls.empty(); }));
    EXPECT_EQ (controller.calls, single ("saveImage"));

    // Quit ends the program without writing; Cancel dispatches nothing.
    controller.reset();
    ASSERT_NE (answer (&KwPluginAlertComponent::getQuitButton), nullptr);
    ASSERT_TRUE (runLoopUntil ([this] { return ! controller.calls.empty(); }));
    EXPECT_EQ (controller.calls, single ("quitForHost:0"));

    controller.reset();
    // Cancel counts nothing that could be waited for, so the deletion of the question marks the
    // end. The SafePointer turns null at that moment, and it is made before the loop runs again.
    juce::Component::SafePointer<juce::Component> cancelled (answer (&KwPluginAlertComponent::getCancelButton));
    ASSERT_NE (cancelled.getComponent(), nullptr);
    ASSERT_TRUE (runLoopUntil ([&cancelled] { return cancelled == nullptr; }));
    EXPECT_TRUE (controller.calls.empty());

    // Outside a host the quit request agrees at once, and the question's buttons mean nothing.
    controller.setHostKind (0);
    // Never added to the controller. Its buttons are the real ones, so it is the host kind of 0
    // that makes the reports count for nothing.
    auto stray = std::make_unique<KwPluginAlertComponent> ("pluginQuitAlert", "Quit or Apply?", "?", nullptr);
    controller.controlChanged (stray->getApplyButton());
    controller.controlChanged (stray->getQuitButton());
    EXPECT_TRUE (controller.calls.empty());
    stray.reset();
    EXPECT_TRUE (controller.requestQuit());
}

TEST_F (ControlDispatchTest, EffectPanelSlidesOutAndInAndRefusesClicksWhileMoving)
{
    // The two parts touch: the panel's top of 33 plus its height of 595 gives 628, the top of the
    // style browser, and 768 plus 256 gives the right edge at 1024.
    auto& styleBrowser = addPart (controller, "presetControlComponent", { 0, 628, 1024, 140 });
    auto& panel = addPart (controller, "effectControlComponent", { 768, 33, 256, 595 });
    auto& hideArrow = addToolbarButton (controller, "arrowRightButton");
    auto& showArrow = addToolbarButton (controller, "leftArrowButton");

    // The animator reads its time from this variable, so a slide stands still until the test moves
    // it on, however long the machine takes.
    juce::uint32 now = 1000;
    controller.slideAnimator().setClock ([&now] { return now; });
    controller.slideAnimator().stopTimer();
    auto finishSlide = [&]
    {
        // Plays a whole slide in two ticks 200 ms apart, at 1000 and 1200 for the first one and at
        // 1200 and 1400 for the second. The real timer is stopped afterwards so that it adds no
        // ticks.
        controller.slideAnimator().timerCallback();
        now += 200;
        controller.slideAnimator().timerCallback();
        controller.slideAnimator().stopTimer();
    };
    // The fallback is true, so a panel with nothing stored counts as open and a false result
    // proves that the closing was stored.
    auto opened = [this] { return controller.getSettings()->getBoolValue (SettingsKeys::effectControlComponentOpened, true); };

    // The panel's final layout, once it has slid, is deferred work on a real timer; here the
    // slide is played on the test's clock alone, so the layout's timer is stopped once seen
    // (a loaded machine would otherwise run it at any moment of the test).
    click (hideArrow);
    EXPECT_TRUE (controller.slideAnimator().isAnimating (&panel));
    EXPECT_TRUE (controller.isTimerRunning (100));
    controller.stopTimer (100);
    EXPECT_FALSE (hideArrow.isVisible());
    EXPECT_FALSE (opened());
    // The fallback "x" would come back if the key were missing, so an empty result means the key
    // is there and holds empty text.
    EXPECT_TRUE (controller.getSettings()->getValue (SettingsKeys::effectControlComponentOpened, "x").isEmpty());

    // The show arrow within the slide is refused: nothing is stored, no timer 101.
    showArrow.setVisible (true);
    // The arrow was made visible by hand to let the click through. The clock has not moved since
    // the hide click, so the slide is still under way and the controller has to refuse.
    click (showArrow);
    EXPECT_FALSE (opened());
    EXPECT_FALSE (controller.isTimerRunning (101));

    finishSlide();
    // An x of 1024 equals the controller's width, so the panel lies just outside the right edge.
    EXPECT_EQ (panel.getX(), 1024);
    EXPECT_EQ (panel.getBottom(), styleBrowser.getY());   // linked to the style browser's top

    click (showArrow);
    EXPECT_TRUE (opened());
    EXPECT_TRUE (controller.isTimerRunning (101));
    controller.stopTimer (101);
    EXPECT_TRUE (hideArrow.isVisible());
    EXPECT_FALSE (showArrow.isVisible());
    EXPECT_EQ (showArrow.getAlpha(), 0.0f);
    EXPECT_EQ (showArrow.getX(), 1024 - 35);
    finishSlide();
    EXPECT_EQ (panel.getX(), 768);

    // The clock refers to a local variable of this test and the controller outlives it, so no
    // slide may be left to read it.
    controller.slideAnimator().cancelAllAnimations();
}

TEST_F (ControlDispatchTest, RenderingModeToggleShowsRenderButtonAndCatchesUpWhenSwitchedOff)
{
    ASSERT_NE (controller.openPicture(), nullptr);
    auto& renderButton = addToolbarButton (controller, "renderButton");
    // addToolbarButton makes the button visible, so it is hidden first; otherwise the check after
    // the switch would pass without the controller doing anything.
    renderButton.setVisible (false);
    juce::TextButton checkbox ("renderingModeCheckbox");
    auto manual = [this] { return controller.getSettings()->getBoolValue (SettingsKeys::manualRedraw, false); };

    // The checkbox itself is never toggled. Two identical reports switch the setting on and then
    // off, so the new value comes from the stored one and not from the button's state.
    controller.controlChanged (&checkbox);
    EXPECT_TRUE (manual());
    EXPECT_TRUE (renderButton.isVisible());
    EXPECT_TRUE (controller.calls.empty());

    controller.controlChanged (&checkbox);
    EXPECT_FALSE (manual());
    EXPECT_FALSE (renderButton.isVisible());
    // The tally was empty after switching on, so the one hand-back belongs to switching off.
    EXPECT_EQ (controller.calls, single ("takeRenderedPreview"));
}

TEST_F (ControlDispatchTest, OriginalButtonShowsThePhotoWhileHeldDown)
{
    auto& original = addToolbarButton (controller, "originalButton");
    original.setState (juce::Button::buttonDown);
    controller.controlChanged (&original);
    EXPECT_TRUE (controller.calls.empty());   // no picture: nothing
    original.setState (juce::Button::buttonNormal);

    ASSERT_NE (controller.openPicture(), nullptr);
    auto* canvas = controller.getCanvas();
    auto* painted = canvas->getImage();
    ASSERT_NE (painted, nullptr);
    // If the canvas already held the working picture, the check that the held button shows it
    // would prove nothing.
    ASSERT_NE (painted, controller.getWorkingPicture());

    original.setState (juce::Button::buttonDown);
    controller.controlChanged (&original);
    EXPECT_TRUE (controller.isShowingOriginal());
    EXPECT_EQ (canvas->getImage(), controller.getWorkingPicture());

    original.setState (juce::Button::buttonNormal);
    controller.controlChanged (&original);
    EXPECT_FALSE (controller.isShowingOriginal());
    ASSERT_NE (canvas->getImage(), nullptr);
    EXPECT_NE (canvas->getImage(), controller.getWorkingPicture());
    // Pixels are compared because the hand-back may put a different image object on the canvas
    // with the same painting in it.
    EXPECT_TRUE (TestPictures::samePixels (*canvas->getImage(), *painted));
    EXPECT_EQ (controller.calls, (std::map<juce::String, int> { { "showOriginal(true)", 1 }, { "showOriginal(false)", 1 },
                                                                 { "takeRenderedPreview", 1 } }));
}

TEST_F (ControlDispatchTest, EachEffectControlChangePushesOneSnapshotAndAsksForOneRender)
{
    // The cast gives null both when no picture could be opened and when the effect is not
    // Watercolor, so one check covers both.
    auto* layer = dynamic_cast<Watercolor*> (controller.openPicture());
    ASSERT_NE (layer, nullptr);

    // The panel's controls, known to the layer by their names, with the values they show.
    struct Case
    {
        const char* control;
        juce::var value;
        std::function<bool (const WatercolorSettings&)> expected;
    };

    // The flip buttons carry no value, so their cases compare with these settings. That works
    // because each flag is flipped by just one case.
    const auto before = layer->getSettings();
    const Case cases[] =
    {
        { "overallStrengthSlider",         0.25, [] (const WatercolorSettings& s) { return s.overallStrength == 0.25f; } },
        { "paperTextureSegmentController", 4,    [] (const WatercolorSettings& s) { return s.textureStyle == 4; } },
        { "bloomStyleSegmentController",   1,    [] (const WatercolorSettings& s) { return s.bloomStyle == 1; } },
        { "flipWashHorizontalButton",      {},   [&] (const WatercolorSettings& s) { return s.washFlippedHorizontal != before.washFlippedHorizontal; } },
        { "flipWashVerticleButton",        {},   [&] (const WatercolorSettings& s) { return s.washFlippedVerticle != before.washFlippedVerticle; } },
        { "flipBloomHorizontalButton",     {},   [&] (const WatercolorSettings& s) { return s.bloomFlippedHorizontal != before.bloomFlippedHorizontal; } },
        { "flipBloomVerticleButton",       {},   [&] (const WatercolorSettings& s) { return s.bloomFlippedVerticle != before.bloomFlippedVerticle; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.control);
        controller.reset();
        layer->controlChanged (c.control, c.value);
        EXPECT_TRUE (c.expected (layer->getSettings()));
        EXPECT_EQ (controller.undoPushes, 1);
        EXPECT_EQ (controller.renderRequests, 1);
        // Requests are only counted here, so no finished render clears the mark; the render test
        // further down sees it cleared.
        EXPECT_TRUE (layer->isDirty());
    }

    // A wash pick and a bloom pick: the name of that entry, one snapshot, one render each.
    for (bool wash : { true, false })
    {
        controller.reset();
        layer->imageListItemSelected (wash ? Watercolor::washRowName : Watercolor::bloomRowName, 2);
        EXPECT_EQ (controller.undoPushes, 1);
        EXPECT_EQ (controller.renderRequests, 1);
    }

    // The fallback is true, so false can only come from a stored value: the changes above have
    // marked the project as no longer fresh.
    EXPECT_FALSE (controller.getSettings()->getBoolValue ("freshProject", true));

    // Each change left its own snapshot: undo brings the last flip back.
    const bool flipped = layer->getSettings().bloomFlippedVerticle;
    juce::TextButton undo ("undoButton");
    controller.reset();
    controller.buttonClicked (&undo);
    controller.buttonClicked (&undo);
    controller.buttonClicked (&undo);
    // The layer is fetched from the stack again, so the check holds whether or not undo puts
    // another object in its place.
    auto* restored = dynamic_cast<Watercolor*> (controller.getLayerStack()->getEffectLayer());
    ASSERT_NE (restored, nullptr);
    EXPECT_NE (restored->getSettings().bloomFlippedVerticle, flipped);
    EXPECT_EQ (controller.undoPushes, 0);   // undo pushes nothing
}

TEST_F (ControlDispatchTest, RenderRequestsStartOnePreviewAndItsHandBackShowsThePainting)
{
    auto* layer = controller.openPicture();
    ASSERT_NE (layer, nullptr);
    // Switched on only after the picture is open, so the render below is the first that this
    // controller lets through.
    controller.startRenders = true;

    // An empty name and value match no control, yet the report is still handled as a change, with
    // one snapshot and one render.
    layer->controlChanged ({}, {});
    EXPECT_EQ (controller.undoPushes, 1);
    EXPECT_EQ (controller.renderRequests, 1);
    EXPECT_TRUE (controller.isRendering());

    // The result is not used, because the check below asks for the state again and fails if the
    // minute ran out.
    AppTest::runLoopUntil ([this] { return ! controller.isRendering(); }, 60000);

    EXPECT_FALSE (controller.isRendering());
    ASSERT_NE (controller.getCanvas()->getImage(), nullptr);
    EXPECT_NE (controller.getCanvas()->getImage(), controller.getWorkingPicture());
    EXPECT_FALSE (layer->isDirty());
}

TEST_F (ControlDispatchTest, WithProjectsThePhotoButtonsOfferImageOrProject)
{
    struct ProjectsController : public DispatchController
    {
        bool acceptsDroppedProjects() override { return true; }
        KwPopoverComboBox* popover() const { return projectPopover.get(); }
    };

    ProjectsController projects;
    projects.setSize (1024, 768);
    auto& getPhoto = addToolbarButton (projects, "getPhotoButton");
    click (getPhoto);
    // Nothing is dispatched yet: the click only opens a choice between image and project.
    EXPECT_TRUE (projects.calls.empty());
    ASSERT_NE (projects.popover(), nullptr);
    EXPECT_EQ (projects.popover()->getName(), "openProjectImageComboBox");
    EXPECT_EQ (projects.popover()->getNumItems(), 2);
    EXPECT_NE (projects.popover()->getCallOutBox(), nullptr);
    projects.popover()->closePopover();

    // The stand-alone product still opens its share and save menu from the save button.
    auto& save = addToolbarButton (projects, "savePhotoButton");
    click (save);
    EXPECT_EQ (projects.calls, single ("showSharePopup:savePhotoButton"));
    // The popover is still the one from the photo button, so the save click did not replace it
    // with one of its own.
    EXPECT_EQ (projects.popover()->getName(), "openProjectImageComboBox");

    // Inside a host the save button saves, as the base does.
    projects.reset();
    projects.setHostKind (2);
    click (save);
    EXPECT_EQ (projects.calls, single ("saveImage"));
    projects.setHostKind (0);
}

TEST_F (ControlDispatchTest, AutomaticRenderRequestsHonourManualRenderingOnlyWithRenderControlsAndToolTabs)
{
    struct ToolTabsController : public DispatchController
    {
        // Can be switched during the test, so one controller shows both sides of the rule while
        // its render controls stay on.
        bool tabs = false;
        bool showsRenderControls() override { return true; }
        bool usesToolTabs() override { return tabs; }
    };

    ToolTabsController tabs;
    tabs.startup();
    tabs.getSettings()->setValue (SettingsKeys::manualRedraw, true);
    tabs.requestAutoRender (true, nullptr);
    // Manual rendering is on, but without tool tabs it does not hold an automatic request back.
    EXPECT_EQ (tabs.renderRequests, 1);

    tabs.tabs = true;
    tabs.requestAutoRender (true, nullptr);
    // With tabs as well, the request is dropped and the count stays at 1. Switching manual
    // rendering off below lets the next one through, which makes 2.
    EXPECT_EQ (tabs.renderRequests, 1);

    tabs.getSettings()->setValue (SettingsKeys::manualRedraw, false);
    tabs.requestAutoRender (true, nullptr);
    EXPECT_EQ (tabs.renderRequests, 2);
}
