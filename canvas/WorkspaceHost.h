#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GenericAppDocument;

/** What the canvas's workers and status windows need of the workspace (the controller implements
    it). Message thread only.
*/
class WorkspaceHost
{
public:
    virtual ~WorkspaceHost() = default;

    /** The canvas that previews are shown on and status windows cover, or null. */
    virtual GenericAppDocument* getCanvas() = 0;

    /** Puts component into the modal state: through the registered workspace controller's
        beginModal when there is one, else the framework's own.
    */
    virtual void beginModal (juce::Component& component, bool alertSound);

    /** Ends component's modal state (a modal loop running for it returns result), then tells the
        registered workspace controller, when there is one.
    */
    virtual void endModal (juce::Component& component, int result = 0);

    /** Removes the preview render's busy overlay, when one is up. */
    virtual void hideActivityIndicator() {}

    /** A render ended; the default writes the timing line "Render Complete". */
    virtual void onRenderComplete();
};
