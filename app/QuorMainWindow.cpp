#include "app/QuorMainWindow.h"

#include "app/GenericAppComponent.h"
#include "app/GenericApplication.h"
#include "app/MainWindowSize.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "frameworkinternals/gui/WindowBackground.h"
#include "widgets/AlertBell.h"
#include "widgets/KwMainWindowLookAndFeel.h"
#include "widgets/KwSharedLookAndFeels.h"
#include "widgets/KwWorkspaceController.h"

bool QuorMainWindow::stateSavingOn = false;

namespace
{
    /** The title the window starts with: the application's name, never the class's. */
    juce::String initialTitle (GenericAppComponent* controller)
    {
        return controller != nullptr ? controller->getApplicationName() : juce::String ("Morvane");
    }
}

QuorMainWindow::QuorMainWindow()
    : QuorMainWindow (GenericApplication::instance != nullptr ? GenericApplication::instance->createMainComponent()
                                                              : nullptr)
{
}

QuorMainWindow::QuorMainWindow (GenericAppComponent* c)
    : juce::DocumentWindow (initialTitle (c), juce::Colour (0xFFD3D3D3), juce::DocumentWindow::allButtons, false),
      controller (c)
{
    stateSavingOn = false;
    setResizable (true, false);
    setResizeLimits (MainWindowSize::minimumWidth, MainWindowSize::minimumHeight,
                     MainWindowSize::maximumWidth, MainWindowSize::maximumHeight);
    setTitleBarHeight (22);

    if (controller == nullptr)
        return;

    if (auto* app = GenericApplication::instance)
        app->setMainComponent (controller);

    build();
}

void QuorMainWindow::build()
{
    controller->startup();
    controller->buildInterface();
    controller->setTooltips();

    const auto displayWidth = juce::Desktop::getInstance().getDisplays().getTotalBounds (true).getWidth();
    const auto size = MainWindowSize::computeInitialContentSize (displayWidth);
    controller->setSize (size.x, size.y);

    setContentOwned (controller, true);
    centreWithSize (getWidth(), getHeight());
    setMenuBar (controller);

    setLookAndFeel (&KwSharedLookAndFeels::get<KwMainWindowLookAndFeel>());
    setUsingNativeTitleBar (true);

    if (auto* settings = controller->getSettings())
    {
        const auto state = settings->getValue (SettingsKeys::windowSavedState, {});

        if (state.isNotEmpty())
            restoreWindowStateFromString (state);

        settings->setValue (SettingsKeys::freshProject, true);
        stateSavingOn = true;
    }
}

QuorMainWindow::~QuorMainWindow()
{
    stateSavingOn = false;
    setMenuBar (nullptr);
    clearContentComponent();
    setLookAndFeel (nullptr);
}

void QuorMainWindow::showPainted()
{
    // The window goes onto the desktop only now: once there, switching to the native title bar
    // would already have brought it up, empty.
    if (! isOnDesktop())
        addToDesktop();

    const auto handle = (unsigned long) (juce::pointer_sized_uint) getWindowHandle();
    auto* peer = getPeer();
    bool backgroundSet = false;

    // Drawn at the display's own pixels only (no scaling between the two).
    const auto scale = peer != nullptr ? peer->getPlatformScaleFactor() * juce::Desktop::getInstance().getGlobalScaleFactor() : 0.0;

    if (peer != nullptr && handle != 0 && ! isVisible() && std::abs (scale - 1.0) < 1.0e-6)
    {
        const auto frame = createComponentSnapshot (getLocalBounds(), true, 1.0f).convertedToFormat (juce::Image::ARGB);
        const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);

        WindowBackground::Picture picture;
        picture.pixels = reinterpret_cast<const std::uint32_t*> (pixels.data);
        picture.width = pixels.width;
        picture.height = pixels.height;
        picture.lineStride = pixels.lineStride / 4;
        backgroundSet = pixels.pixelStride == 4 && WindowBackground::setPicture (handle, picture);
        }

    setVisible (true);

    // Once the window has painted itself the background goes again: a window made larger would
    // otherwise show pieces of the first frame until it is painted.
    if (backgroundSet)
    {
        windowWithBackground = handle;
        startTimer (3000);
    }
}

void QuorMainWindow::timerCallback()
{
    stopTimer();

    if (windowWithBackground != 0 && (unsigned long) (juce::pointer_sized_uint) getWindowHandle() == windowWithBackground)
        WindowBackground::clear (windowWithBackground);

    windowWithBackground = 0;
}

void QuorMainWindow::closeButtonPressed()
{
    // The window manager that sent the close may keep the release of its keys (Alt of Alt+F4).
    modifierKeys.read();

    // Under a dialog the close waits: the dialog comes forward with the keyboard, and the alert
    // sound plays. Whatever the dialog: the look-and-feel's sound follows the controller's alert
    // flag, which the pop-ups inside the window (the crop box, the share menu) leave off so that
    // a click beside them is quiet.
    if (controller != nullptr && controller->isWindowHeld())
    {
        if (juce::Component::getNumCurrentlyModalComponents() > 0)
        {
            juce::ModalComponentManager::getInstance()->bringModalComponentsToFront();
            AlertBell::ring();
        }

        return;
    }

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

void QuorMainWindow::focusGained (FocusChangeType)
{
    // The window itself took the keyboard: a dialog, chooser or alert window of the program has
    // just closed and left nothing inside focused. The key shortcuts hang on the controller, so
    // the keys would reach nobody; they go back to the workspace.
    if (controller != nullptr && hasKeyboardFocus (false))
        KwWorkspaceController::returnKeyboardFocus();
}

void QuorMainWindow::saveWindowState()
{
    if (! stateSavingOn || controller == nullptr)
        return;

    if (auto* settings = controller->getSettings())
    {
        settings->setValue (SettingsKeys::windowSavedState, getWindowStateAsString());
        settings->save();
    }
}

void QuorMainWindow::resized()
{
    saveWindowState();
    juce::DocumentWindow::resized();
}

void QuorMainWindow::moved()
{
    saveWindowState();
    juce::ResizableWindow::moved();
}
