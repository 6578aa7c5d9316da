#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class LayerManager;
class SettingsFile;

/** The objects that live for the whole run of the workspace but belong to no window: the layer
    stack and the settings file, plus the layer prototypes (kept in the process-wide prototype
    registry) and the shared look-and-feels (kept by the widget kit). The workspace controller borrows them; the application's
    shutdown destroys them once the main window and the controller are gone, so nothing of them
    is left for the process's exit.
    Message thread only.
*/
class SharedAppObjects
{
public:
    /** The holder, created empty on first use. */
    static SharedAppObjects& get();

    /** True while a holder exists. */
    static bool exists() noexcept;

    /** Saves pending settings, then deletes the layer stack, the prototypes, the settings object
        and the shared look-and-feels, in that order. Every component using a shared
        look-and-feel must be gone. A later get() starts a fresh holder.
    */
    static void destroy();

    std::unique_ptr<LayerManager> layerStack;
    std::unique_ptr<SettingsFile> settings;

    ~SharedAppObjects();

private:
    SharedAppObjects() = default;
};
