#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class Layer;

/** What the style browser, its thumbnail strip and its tile rows ask of the workspace controller.

    The first group are the browser's requests (the controller acts on them); the second group are
    the queries the browser and the strip make of the controller's state (the panels cannot reach
    the controller's own class, so it answers them here). Every operation has a harmless default,
    so tests implement only what they look at. Not owned by the panels; no virtual destructor is
    needed because nothing is deleted through it. Message thread only.
*/
class PresetManagerCallback
{
public:
    //==============================================================================
    // Requests.

    /** True while a preview render runs. */
    virtual bool isRendering() { return false; }
    /** Apply the preset file at path to the effect layer. */
    virtual void applyPreset (const juce::String& path) { (void) path; }
    /** The preset file at path was deleted (the previews are stale). */
    virtual void presetsChanged (const juce::String& path) { (void) path; }
    /** Randomise the current effect's adjustable settings. */
    virtual void randomizeEffect() {}
    /** The user chose effect tile index (the index into getEffectPrototypes). */
    virtual void effectTypeChosen (int index) { (void) index; }
    virtual juce::Array<juce::Image> getCategoryIcons() { return {}; }
    virtual juce::StringArray getCategoryNames() { return {}; }
    /** Make category index current and choose its effect type effectIndex. */
    virtual void setCategoryIndex (int index, int effectIndex, bool render) { (void) index; (void) effectIndex; (void) render; }
    virtual void setCategoryByName (const juce::String& name) { (void) name; }
    virtual void previewsInvalid() {}

    //==============================================================================
    // Queries of the controller's state.

    /** The effect-type prototypes of the current category, in order (not owned). */
    virtual std::vector<Layer*> getEffectPrototypes() { return {}; }
    /** The stack's first effect layer (the one above the photo layer), or null. */
    virtual Layer* getFirstEffectLayer() { return nullptr; }
    /** True while a picture is open (the working picture exists). */
    virtual bool isPictureOpen() { return false; }
    /** The per-user settings, or null (then nothing is read or stored). */
    virtual juce::PropertySet* getSettings() { return nullptr; }
    /** Writes the settings file at once when it has changes. */
    virtual void saveSettingsNow() {}
    /** Asks for a preset name and saves the current settings as a preset. */
    virtual void showSavePresetDialog() {}
    /** The application's name: the per-user folder's name. */
    virtual juce::String getApplicationName() { return "Morvane"; }
    virtual bool isLayeredMode() { return false; }
    virtual bool isHostKind (int kind) { (void) kind; return false; }

protected:
    ~PresetManagerCallback() = default;
};
