#pragma once

#include "widgets/KwControlChangedCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KwCanvasEyeDropper;

/** What the widget kit needs of the workspace controller.

    Exactly one workspace controller exists while the interface is up; it implements this interface,
    registers itself with setInstance (this) when it is constructed and is unregistered
    automatically when it is destroyed. Widgets, dialogs and panels read getInstance() whenever they
    need the controller, never own it, and do nothing controller-related while it is null (in tests,
    or after shutdown has begun).

    The controller is also the default change receiver of the widgets it creates (the toolbar buttons
    report through controlChanged); a controller class derives from this interface and not again
    from KwControlChangedCallback.

    Message thread only.
*/
class KwWorkspaceController : public KwControlChangedCallback
{
public:
    virtual ~KwWorkspaceController();

    /** The registered controller, or null. */
    static KwWorkspaceController* getInstance() noexcept;

    /** Registers controller (null unregisters). */
    static void setInstance (KwWorkspaceController* controller) noexcept;

    /** The controller's own component: parent of alerts, dialogs and the about box. */
    virtual juce::Component& getWorkspaceComponent() = 0;

    /** Makes component modal without a blocking loop (unless it already is the current modal
        component) and visible, stores alertFlag as the alert flag, then disables the workspace's
        panels and toolbar. While it is modal a click elsewhere reaches its inputAttemptWhenModal.
    */
    virtual void beginModal (juce::Component* component, bool alertFlag) = 0;

    /** Takes component out of the modal state; when another component is still modal the alert flag
        is cleared, otherwise it is set and the panels and toolbar are enabled again.
    */
    virtual void endModal (juce::Component* component) = 0;

    /** The alert flag: the main look-and-feel plays the alert sound only while it is set. */
    virtual bool isAlertFlagSet() const = 0;

    /** True once the application's quit request has begun. */
    virtual bool isShuttingDown() const { return false; }

    /** Gives the keyboard back to the workspace after a dialog, chooser, alert or call-out has
        closed and left it nowhere, or with the bare main window: to the pop-up still modal inside
        the main window when there is one, else to the canvas (whose parent, the controller, holds
        the key shortcuts). A showing control inside the main window that holds the keyboard keeps
        it. Nothing without a registered controller or while the main window is not showing.
        Message thread.
    */
    static void returnKeyboardFocus();

    /** The workspace canvas (focus goes back to it after a dialog closes); null when none. */
    virtual juce::Component* getCanvasComponent() { return nullptr; }

    /** The main document window (call-out boxes are added to it); null when none. */
    virtual juce::Component* getMainWindowComponent() { return nullptr; }

    /** The canvas's colour-picking access (see KwCanvasEyeDropper.h); null when none. */
    virtual KwCanvasEyeDropper* getCanvasEyeDropper() { return nullptr; }

    /** Asks for an existing file in the program's file dialog and waits (in the program's own
        modal loop) for the answer.
        @param title     the dialog's title ("Image Selection")
        @param patterns  the caller's patterns ("*.jpg;*.png"), which pick the dialog's type list
        @returns the chosen file, or an empty File when the dialog was cancelled or the controller
                 has no dialog (this default)
    */
    virtual juce::File chooseFileToOpen (const juce::String& title, const juce::String& patterns)
    {
        juce::ignoreUnused (title, patterns);
        return {};
    }
};
