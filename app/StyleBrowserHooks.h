#pragma once

#include <juce_core/juce_core.h>

class GenericAppComponent;
class PresetManager;
class PresetManagerCallback;

/** The controller's side of the style browser. The controller's style-browser seams
    (openStyleBrowser, rebuildStyleBrowser, isStyleBrowserHidden, applyPendingPreset,
    startThumbnailWorker) are defined in StyleBrowserHooks.cpp with these.
*/
namespace StyleBrowserHooks
{
    /** Creates the style browser of controller, as its interface builder does: adds it to the
        controller's component (which owns it), gives it the controller's answers (callbackFor),
        the component ID "presetControlComponent" and bounds just below the bottom edge (so it
        starts closed), and builds it. The caller stores the result as the controller's browser.
        @returns the browser
    */
    PresetManager* createStyleBrowser (GenericAppComponent& controller);

    /** The browser's partner: answers the browser's requests and queries from the workspace
        controller of the moment (GenericAppComponent::instance); with no controller it answers
        with the defaults. It lives as long as the program.
    */
    PresetManagerCallback& callbackFor();

    /** The preset asked for last (recorded by applyPreset, read by applyPendingPreset). */
    juce::File getPendingPreset();

    /** Preset files this big (KiB) or bigger are applied on the deferred timer, behind the busy overlay. */
    constexpr juce::int64 deferredPresetKiB = 5000;
}
