/*
 * Turns a click on a control into an action, and decides when the preview is rendered. A click
 * enters at controlChanged, where the layered controller takes a few names for itself and hands
 * the rest to the base. The base compares the crop controls by pointer, then looks the sender's
 * name up in a table of actions, and an action's answer decides whether the host-mode tail
 * follows. The effect panel's actions slide it, start a docking timer and store whether it is
 * open. The manual-redraw setting, switched here, is what later holds back automatic renders.
 */
#include "app/GenericAppComponentLayers.h"

#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "canvas/GenericAppDocument.h"
#include "platform/ThreadChecks.h"

/** The actions of the controls, kept out of the controller's header. */
struct ControlDispatch
{
    using Action = bool (*) (GenericAppComponent&, juce::Component&);

    /** A control name and what it does; the action answers whether the host-mode tail runs. */
    struct Entry
    {
        const char* name;
        Action action;
    };

    static bool dispatchByName (GenericAppComponent& c, juce::Component& sender, const juce::String& name)
    {
        // Compared in this order; the first match decides.
        static const Entry entries[] =
        {
            { "randomizeEffectButton",    randomizeEffectSettings },
            { "getPhotoButton",           [] (GenericAppComponent& a, juce::Component&) { a.getPhoto(); return true; } },
            { "arrowRightButton",         [] (GenericAppComponent& a, juce::Component&) { return hideEffectPanel (a); } },
            { "leftArrowButton",          [] (GenericAppComponent& a, juce::Component&) { return showEffectPanel (a); } },
            { "cancelPreferenceButton",   [] (GenericAppComponent& a, juce::Component&) { a.slidePreferencesDialogOut(); return true; } },
            { "savePreferenceDoneButton", [] (GenericAppComponent& a, juce::Component&) { a.slidePreferencesDialogOut(); return true; } },
            { "savePhotoButton",          [] (GenericAppComponent& a, juce::Component&) { a.saveImage(); return true; } },
            { "renderingModeCheckbox",    [] (GenericAppComponent& a, juce::Component&) { toggleRenderingMode (a); return true; } },
            { "renderButton",             [] (GenericAppComponent& a, juce::Component&) { a.takeRenderedPreview(); return true; } },
            { "originalButton",           showOriginalWhileDown },
            { "randomizeButton",          [] (GenericAppComponent& a, juce::Component&) { a.randomizeEffect(); return true; } },
            { "undoButton",               [] (GenericAppComponent& a, juce::Component&) { a.undo(); return true; } },
            { "redoButton",               [] (GenericAppComponent& a, juce::Component&) { a.redo(); return true; } },
            { "infoButton",               [] (GenericAppComponent& a, juce::Component&) { showInfo (a); return true; } },
            { "productsButton",           [] (GenericAppComponent& a, juce::Component&) { a.openProductsPage(); return true; } },
        };

        // The whole name must match, including case. The actions are plain function pointers, so
        // the lambdas above can capture nothing and get the controller as an argument.
        for (const auto& entry : entries)
            if (name == entry.name)
                return entry.action (c, sender);

        // An unknown name still answers true, because the quit question's buttons are not in the
        // table and have to reach the host-mode tail.
        return true;
    }

    /** In a plug-in host the quit question's buttons arrive here too (never in this product). */
    static void runHostModeTail (GenericAppComponent& c, const juce::String& name)
    {
        if (! c.isHostKind (1))
            return;

        if (name == "pluginQuitAlertApplyButton")
            c.saveImage();
        else if (name == "pluginQuitAlertQuitButton")
            c.quitForHost (0);
    }

    /** Hands the button to the style browser's own button handler, which randomises the
        current effect's settings.
    */
    static bool randomizeEffectSettings (GenericAppComponent& c, juce::Component& sender)
    {
        auto* styleBrowser = dynamic_cast<juce::Button::Listener*> (c.findControl ("presetControlComponent"));

        if (styleBrowser == nullptr)
            return true;

        // A sender that is a button is passed on as it is. For any other component a temporary
        // button with the expected name takes its place, since the handler accepts only buttons.
        if (auto* button = dynamic_cast<juce::Button*> (&sender))
        {
            styleBrowser->buttonClicked (button);
        }
        else
        {
            juce::TextButton transient;
            transient.setName ("randomizeEffectButton");
            styleBrowser->buttonClicked (&transient);
        }

        return true;
    }

    // Follows the button's state: down shows the original, anything else ends it. The release
    // therefore has to arrive here too, or the original stays on view. Without a picture it
    // answers false and the host-mode tail is skipped.
    static bool showOriginalWhileDown (GenericAppComponent& c, juce::Component& sender)
    {
        const auto* fullSize = c.getFullSizePicture();

        if (fullSize == nullptr || (fullSize->getWidth() == 0 && fullSize->getHeight() == 0))
            return false;

        const auto* button = dynamic_cast<juce::Button*> (&sender);
        c.showOriginal (button != nullptr && button->getState() == juce::Button::buttonDown);
        return true;
    }

    static void showInfo (GenericAppComponent& c)
    {
        if (c.offersProductTips())
            c.showProductTips();
        else
            c.showInfoPage();
    }

    //==============================================================================
    static void storeEffectPanelOpened (GenericAppComponent& c, bool opened)
    {
        if (c.settings == nullptr)
            return;

        // Hidden is stored as an empty value, which reads back as false.
        if (opened)
            c.settings->setValue (SettingsKeys::effectControlComponentOpened, true);
        else
            c.settings->setValue (SettingsKeys::effectControlComponentOpened, juce::var());

        c.settings->save();
    }

    /** Slides the effect panel by dx over 150 ms, its bottom edge kept on the style browser. */
    static void slideEffectPanel (GenericAppComponent& c, juce::Component& panel, int dx, int easingCurve)
    {
        // A positioner left from a bounds expression could move the panel back when something it
        // depends on changes, working against the slide.
        panel.setPositioner (nullptr);
        // The width is used as the distance. A panel 300 wide at x = 980 in a workspace of 1280
        // goes to x = 1280, just outside, which is also what toggleHidePanels reads as hidden.
        const auto target = panel.getBounds().translated (dx, 0);

        if (auto* styleBrowser = c.findControl ("presetControlComponent"))
            c.effectPanelAnimator.animateWithLinkedComponent (&panel, target, 1.0f, 150, false, 0.5, 0.5,
                                                              easingCurve, styleBrowser);
        else
            c.effectPanelAnimator.animateComponent (&panel, target, 1.0f, 150, false, 0.5, 0.5, easingCurve);
    }

    static bool hideEffectPanel (GenericAppComponent& c)
    {
        auto* panel = c.findControl ("effectControlComponent");

        // A second click during the slide is ignored, as the target is worked out from the present
        // bounds. In a slide from 980 to 1280, a click at 1130 would otherwise send the panel on
        // to 1430.
        if (panel == nullptr || c.effectPanelAnimator.isAnimating (panel))
            return false;

        slideEffectPanel (c, *panel, panel->getWidth(), 0);

        if (auto* hideArrow = c.findControl ("arrowRightButton"))
        {
            c.effectPanelAnimator.fadeOut (hideArrow, 150);
            juce::RelativeRectangle ("parent.width - 256 - 33, 33, left + 41, top + 30").applyToComponent (*hideArrow);
            // Lasts as long as the slide, so the docking step falls due when the panel arrives.
            // Change both durations together.
            c.startTimer (GenericAppComponent::dockEffectPanelOutsideId, 150);
            hideArrow->setVisible (false);
        }
        else
        {
            c.startTimer (GenericAppComponent::dockEffectPanelOutsideId, 150);
        }

        storeEffectPanelOpened (c, false);
        return true;
    }

    static bool showEffectPanel (GenericAppComponent& c)
    {
        auto* panel = c.findControl ("effectControlComponent");

        if (panel == nullptr || c.effectPanelAnimator.isAnimating (panel))
            return false;

        // The reverse of hiding: the same distance to the left, with the other easing curve.
        slideEffectPanel (c, *panel, -panel->getWidth(), 1);

        auto* hideArrow = c.findControl ("arrowRightButton");
        c.effectPanelAnimator.fadeIn (hideArrow, 150);
        storeEffectPanelOpened (c, true);

        // In a workspace 1280 wide this puts the arrow at x = 991 to 1032 and y = 33 to 63.
        if (hideArrow != nullptr)
            juce::RelativeRectangle ("parent.width - 256 - 33, 33, left + 41, top + 30").applyToComponent (*hideArrow);

        c.startTimer (GenericAppComponent::dockEffectPanelInsideId, 150);

        if (hideArrow != nullptr)
            hideArrow->setVisible (true);

        if (auto* showArrow = c.findControl ("leftArrowButton"))
        {
            // With alpha at 0 too, making the arrow visible again is not enough to show it; its
            // alpha has to be raised as well.
            showArrow->setAlpha (0.0f);
            showArrow->setVisible (false);
            juce::RelativeRectangle ("parent.width - 35, 33, left + 41, top + 30").applyToComponent (*showArrow);
        }

        return true;
    }

    static void toggleRenderingMode (GenericAppComponent& c)
    {
        if (c.settings == nullptr)
            return;

        // Reads with the default, so when nothing is stored yet the first click flips the default
        // value.
        const bool manual = ! c.settings->getBoolValue (SettingsKeys::manualRedraw, SettingsKeys::defaultManualRedraw);
        c.settings->setValue (SettingsKeys::manualRedraw, manual);

        if (auto* renderButton = c.findControl ("renderButton"))
            renderButton->setVisible (manual);

        // Switching manual rendering off lets the picture catch up at once.
        if (! manual)
            c.takeRenderedPreview();
    }
};

//==============================================================================
void GenericAppComponent::buttonClicked (juce::Button* button)
{
    controlChanged (button);
}

void GenericAppComponent::controlChanged (juce::Component* sender)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (sender == nullptr)
        return;

    // The sender is known not to be null here, so a crop button that does not exist cannot match
    // it by accident. The same pointer test serves the two crop controls below, whose names play
    // no part.
    if (sender == findControl ("cropButton"))
    {
        openCropPanel();
        return;
    }

    if (auto* applyButton = getCropApplyButton(); applyButton != nullptr && sender == applyButton)
    {
        applyCrop();
        return;
    }

    if (auto* cropBox = getCropCallOutBox(); cropBox != nullptr && sender == cropBox)
    {
        cropCallOutBoxDismissed();
        return;
    }

    // A copy: an action may delete the sender.
    const juce::String name = sender->getName();

    if (ControlDispatch::dispatchByName (*this, *sender, name))
        ControlDispatch::runHostModeTail (*this, name);
}

// Looks at direct children only, first by name and then by component id, so a name match wins over
// an id match. An empty name is refused because it would match the first unnamed child.
juce::Component* GenericAppComponent::findControl (const juce::String& name) const
{
    if (name.isEmpty())
        return nullptr;

    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return findChildWithID (name);
}

//==============================================================================
void GenericAppComponent::takeRenderedPreview()
{
    // While a worker renders the stack, its hand-back shows the result; rendering here as
    // well would touch the stack from two threads.
    if (previewControl != nullptr && ! previewControl->isRenderRunning())
        previewControl->takeRenderedPreview();
}

void GenericAppComponent::startPreviewRender (bool showBusyOverlay, const KwFloatRect* rect)
{
    MORVANE_ASSERT_MESSAGE_THREAD;

    if (previewControl != nullptr && getWorkingPicture() != nullptr)
        previewControl->startPreviewRender (showBusyOverlay, rect);
}

void GenericAppComponent::requestAutoRender (bool showBusyOverlay, const KwFloatRect* rect)
{
    const bool manual = settings != nullptr
        && settings->getBoolValue (SettingsKeys::manualRedraw, SettingsKeys::defaultManualRedraw);

    // The manual setting holds a render back only where the render controls are shown and tool
    // tabs are in use. In other layouts it is ignored and the picture keeps following the changes.
    if (manual && showsRenderControls() && usesToolTabs())
        return;

    startPreviewRender (showBusyOverlay, rect);
}

//==============================================================================
void GenericAppComponentLayers::controlChanged (juce::Component* sender)
{
    if (sender == nullptr)
        return;

    const auto name = sender->getName();
    const bool projects = acceptsDroppedProjects() && isHostKind (0);

    auto offerImageOrProject = [this, sender] (const char* popoverName, const char* imageItem, const char* projectItem)
    {
        // Kept in a member because the popover has to outlive this call. Assigning a new one
        // destroys the one before it.
        projectPopover = std::make_unique<KwPopoverComboBox> (popoverName, 100, 150, true);
        projectPopover->addItem (imageItem);
        projectPopover->addItem (projectItem);
        projectPopover->callback = dynamic_cast<KwPopoverComboBoxCallback*> (this);
        projectPopover->showPopover (sender);
    };

    // If projects cannot be opened here, the name falls through to the base, which goes straight
    // to the picture chooser.
    if (name == "getPhotoButton" && projects)
    {
        offerImageOrProject ("openProjectImageComboBox", "Open Image", "Open Project");
        return;
    }

    if (name == "savePhotoButton")
    {
        if (isHostKind (0))
        {
            showSharePopup (sender);
            return;
        }

        if (projects)
        {
            offerImageOrProject ("saveProjectImageComboBox", "Save Image", "Save Project");
            return;
        }
    }

    if (name == "infoButton" && offersProductTips())
    {
        showProductTips();
        return;
    }

    // Names not taken above get the base's treatment, including its pointer checks for the crop
    // controls.
    GenericAppComponent::controlChanged (sender);
}
