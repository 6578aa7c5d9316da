#pragma once

#include "panels/PresetThumbnailStrip.h"

class PresetManagerCategoryHost;

/** The thumbnail strip of the category style browser: it shows the files of one category, the
    sub-folder of the effect presets folder named by its category name (effectFolderName).

    The "Projects" category (matched ignoring case) lists the project files of its folder before
    its presets when the workspace uses the projects category. Everything else (thumbnails,
    favourites, badges, deleting) is the plain strip's. Message thread only.
*/
class PresetImageListCategory : public PresetImageList
{
public:
    /** @param categoryName     the category shown first (the folder's name)
        @param presetHost       the style browser's partner; not owned; may be null
        @param projectHostToUse the projects category's partner; not owned; may be null
    */
    PresetImageListCategory (const juce::String& categoryName, PresetManagerCallback* presetHost,
                             PresetManagerCategoryHost* projectHostToUse);

    /** The per-user folder / application / "EffectPresets" / category name, then subFolder when
        not empty (in the layered mode too); an empty File when the category name is not usable.
    */
    juce::File getEffectFolder (const juce::String& subFolder = {}) override;

    /** The files matching "*.pre*" of the folder; for the "Projects" folder with the projects
        category in use, its files matching "*." + project extension + "*" first, then those.
        Empty when the folder does not exist.
    */
    juce::Array<juce::File> listEffectPresetFiles (const juce::String& subFolder = {}) override;

    /** True for a folder named "Projects" in any letter case. */
    static bool isProjectsFolder (const juce::File& folder);

    PresetManagerCategoryHost* projectHost = nullptr;   ///< not owned; may be null

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetImageListCategory)
};
