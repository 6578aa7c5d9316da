#pragma once

#include "widgets/KwWorkspaceController.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the wizards, the settings panel and the palette panels ask of the workspace controller
    beyond the widget kit's KwWorkspaceController.

    A product that shows these panels lets its controller derive from this interface as well; the
    panels find it by casting the registered workspace controller (host()). Every operation has a
    harmless default, and without a host the panels store nothing and open nothing. Not owned by
    the panels. Message thread only.
*/
class KwDormantPanelHost
{
public:
    /** The registered workspace controller as a host, or null. */
    static KwDormantPanelHost* host()
    {
        return dynamic_cast<KwDormantPanelHost*> (KwWorkspaceController::getInstance());
    }

    /** The per-user settings file, or null (then nothing is read or stored). */
    virtual juce::PropertySet* getPanelSettings() { return nullptr; }

    /** Writes the settings file now. */
    virtual void savePanelSettings() {}

    /** The application's name (the per-user folder's name). */
    virtual juce::String getPanelApplicationName() { return "Morvane"; }

    /** Shows the product's information page. */
    virtual void showProductInfoPage() {}

    /** Opens a web address in the user's browser. */
    virtual void openWebAddress (const juce::String& address) { (void) address; }

    /** Writes the built-in presets again. */
    virtual void rebuildBuiltInPresets() {}

    /** Whether the workspace takes these dropped files. */
    virtual bool workspaceTakesFiles (const juce::StringArray& files) { (void) files; return false; }

    /** Hands dropped files to the workspace as if they had been dropped on it. */
    virtual void dropFilesOnWorkspace (const juce::StringArray& files, int x, int y) { (void) files; (void) x; (void) y; }

protected:
    ~KwDormantPanelHost() = default;
};
