#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"
#include "widgets/KwWorkspaceController.h"

/** What the alerts share (KwAlertComponent, KwPluginAlertComponent): a 600 x 200 box added to the
    workspace just above its visible area, the dialog panel under everything and the application
    icon, the slide down to the resting place at y = -25 and the slide back up. Their keys and the
    mark of their default button are KwDialogKeys'. Message thread.
*/
namespace KwAlertFrame
{
    /** Sizes alert 600 x 200 and adds it to the registered workspace controller's component,
        centred above the visible area (y = -201); without a controller it is only placed at
        (0, -201).
        @returns the controller, or null
    */
    KwWorkspaceController* place (KwComponent& alert);

    /** Adds the dialog panel over the whole alert and the application icon, stretched into the
        bounds expression iconBounds. */
    void addPanelAndIcon (KwComponent& alert, const juce::String& iconBounds);

    /** Slides alert down by its height less 24 pixels (to y = -25) over 300 ms, back-out easing. */
    void slideIn (EaseComponentAnimator& animator, juce::Component& alert);

    /** Slides alert up by its height and 47 pixels, out of sight, over 300 ms, back-in easing. */
    void slideOut (EaseComponentAnimator& animator, juce::Component& alert);

    /** Gives alert its resting place as an expression: centred at y = -25, so it stays centred
        when the workspace is resized. */
    void rest (juce::Component& alert);
}
