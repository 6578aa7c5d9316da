#pragma once

/** The keys of the per-user settings file that the workspace reads and writes, written exactly
    as stored, with the default every reader passes.
*/
namespace SettingsKeys
{
    constexpr const char* windowSavedState = "windowSavedState";               ///< string, empty
    constexpr const char* freshProject = "freshProject";                       ///< bool, true
    constexpr const char* feshProject = "feshProject";                         ///< bool, written only
    constexpr const char* freshProjectUndoCount = "freshProjectUndoCount";     ///< int, 0
    constexpr const char* imagePath = "ImagePath";                             ///< string, empty
    constexpr const char* needsToLoadImagePath = "NeedsToLoadImagePath";       ///< string, empty
    constexpr const char* useImageLocation = "useImageLocation";               ///< bool, true
    constexpr const char* lastVersionNumber = "lastVersionNumber";             ///< int, 0
    constexpr const char* startupLayerSettings = "startupLayerSettings";       ///< XML text, none
    constexpr const char* currentSaveCount = "currentSaveCount_v2";            ///< int, 0
    constexpr const char* showToolTips = "showToolTips";                       ///< bool, true
    constexpr const char* manualRedraw = "manualRedraw";                       ///< bool, false
    constexpr const char* layerSplitterBarSize = "layerSplitterBarSize";       ///< double, -0.25
    constexpr const char* controlSplitterBarSize = "controlSplitterBarSize";   ///< double, -0.75
    constexpr const char* presetManagerOpened = "PresetManagerOpened";         ///< bool, true
    constexpr const char* effectControlComponentOpened = "effectControlComponentOpened"; ///< bool, true
    constexpr const char* lastNotifyValue = "lastNotifyValue";                 ///< int, 0
    constexpr const char* lastCategory = "LastCategory";                       ///< int, written only
    constexpr const char* backgroundRed = "backgroundColor.red";               ///< int, 255
    constexpr const char* backgroundGreen = "backgroundColor.green";           ///< int, 255
    constexpr const char* backgroundBlue = "backgroundColor.blue";             ///< int, 255
    constexpr const char* backgroundAlpha = "backgroundColor.alpha";           ///< int, 0

    constexpr bool defaultFreshProject = true;
    constexpr int defaultFreshProjectUndoCount = 0;
    constexpr bool defaultUseImageLocation = true;
    constexpr int defaultLastVersionNumber = 0;
    constexpr int defaultCurrentSaveCount = 0;
    constexpr bool defaultShowToolTips = true;
    constexpr bool defaultManualRedraw = false;
    constexpr double defaultLayerSplitterBarSize = -0.25;
    constexpr double defaultControlSplitterBarSize = -0.75;
    constexpr bool defaultPresetManagerOpened = true;
    constexpr bool defaultEffectControlComponentOpened = true;
    constexpr int defaultLastNotifyValue = 0;
    constexpr int defaultBackgroundColour = 255;   ///< red, green and blue
    constexpr int defaultBackgroundAlpha = 0;
}

/** Version numbers as one integer: major x 65536 + minor x 256 + patch. */
constexpr int makeVersionNumber (int major, int minor, int patch) noexcept
{
    return major * 65536 + minor * 256 + patch;
}

/** The version this program writes as "lastVersionNumber" (1.38.0). */
constexpr int currentVersionNumber = makeVersionNumber (1, 38, 0);
static_assert (currentVersionNumber == 75264, "1.38.0");
