/*
 * Works out which folder a style category stands for and which of its files the thumbnail strip
 * lists. getEffectFolder turns effectFolderName into a path below the application's preset folder,
 * and listEffectPresetFiles searches that path by file pattern. Neither keeps a result, so a new
 * effectFolderName takes effect at the next call.
 */
#include "dormant/panels/presets/PresetImageListCategory.h"

#include "dormant/panels/presets/PresetManagerCategoryHost.h"
#include "panels/PresetManagerCallback.h"
#include "panels/PresetThumbnailFiles.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"

namespace
{
    juce::Array<juce::File> filesOf (const juce::File& folder, const juce::String& pattern)
    {
        return FolderListing::list (folder, juce::File::findFiles, pattern);
    }
}

PresetImageListCategory::PresetImageListCategory (const juce::String& categoryName, PresetManagerCallback* presetHost,
                                                  PresetManagerCategoryHost* projectHostToUse)
    : PresetImageList (categoryName, presetHost), projectHost (projectHostToUse)
{
}

bool PresetImageListCategory::isProjectsFolder (const juce::File& folder)
{
    return folder.getFileName().equalsIgnoreCase ("Projects");
}

juce::File PresetImageListCategory::getEffectFolder (const juce::String& subFolder)
{
    const auto application = PresetThumbnailFiles::getApplicationFolder (host != nullptr ? host->getApplicationName()
                                                                                         : juce::String ("Morvane"));
    const auto category = PresetThumbnailFiles::bareName (effectFolderName);

    // Without this test an empty category name would lead to the folder that holds the categories
    // instead of to one category.
    if (application == juce::File() || category.isEmpty())
        return {};

    const auto folder = NativePath::child (application.getChildFile ("EffectPresets"), category);
    const auto sub = PresetThumbnailFiles::bareName (subFolder);
    return sub.isNotEmpty() ? NativePath::child (folder, sub) : folder;
}

juce::Array<juce::File> PresetImageListCategory::listEffectPresetFiles (const juce::String& subFolder)
{
    const auto folder = getEffectFolder (subFolder);

    if (! NativePath::isFolder (folder))
        return {};

    // The test looks at the last folder of the path, so a sub-folder with another name inside the
    // projects category lists presets only.
    if (projectHost != nullptr && projectHost->usesProjectsCategory() && isProjectsFolder (folder))
    {
        // The trailing star lets longer endings match too: for an extension "abc", both "a.abc"
        // and "a.abcd" are found.
        auto files = filesOf (folder, "*." + projectHost->getProjectExtension() + "*");
        files.addArray (filesOf (folder, "*.pre*"));
        return files;
    }

    return filesOf (folder, "*.pre*");
}
