/*
 * Stores effect and layer presets as files in a folder the caller passes, and clears the whole
 * preset tree for a fresh install. Saving, looking up and removing all pass the name through
 * bareName, so the same text leads to the same file. Both kinds of save run through saveContainer,
 * which hands the container to ProjectFile and removes the files it supersedes only after a
 * successful write. Nothing is held in memory between calls; the folder's contents are the only
 * state.
 */
#include "document/PresetStore.h"

#include "document/ProjectFile.h"
#include "layers/BuiltInStyles.h"
#include "platform/AppFolders.h"
#include "platform/FolderListing.h"
#include "platform/NativePath.h"

#include <climits>
#include <cstdlib>

namespace
{
    const char* const presetExtension = ".pre";
    const char* const layerPresetExtension = ".prel";
    const char* const thumbnailExtension = ".jpg";
    const char* const presetsFolderName = "EffectPresets";

    /** The path with every link resolved; empty when it cannot be resolved. */
    juce::String realPath (const juce::File& file)
    {
        // realpath fills a buffer the caller supplies, which must hold PATH_MAX bytes. It fails
        // for a path that does not exist, and the caller then gets an empty string.
        char resolved[PATH_MAX];
        return ::realpath (NativePath::toBytes (file).c_str(), resolved) != nullptr ? NativePath::toText (resolved) : juce::String();
    }

    /** A file (or link) of the preset folders removed; a folder there is left and counts as a failure. */
    bool deleteIfPresent (const juce::File& file)
    {
        return ! NativePath::isFolder (file) && NativePath::removeFile (file);
    }

    /** Writes <name><extension> in folder; once it is written, <name><other> and the stand-alone
        thumbnail of the name go. */
    juce::Result saveContainer (const juce::File& folder, const juce::String& name, const KwPropertySet& payload,
                                const KwImageRgbaBytes* composed, const char* extension, const char* other)
    {
        const auto bare = PresetStore::bareName (name);

        if (bare.isEmpty())
            return juce::Result::fail ("A preset needs a name");

        if (! NativePath::createFolder (folder))
            return juce::Result::fail ("The preset folder " + folder.getFullPathName() + " could not be created");

        const auto result = ProjectFile::writePreset (NativePath::child (folder, bare + extension), payload, composed);

        if (result.wasOk())
        {
            // A failed write leaves the name's former files in place, because these removals come
            // after it. Their results are not looked at: the new preset is already on disk, so the
            // save still counts as done.
            deleteIfPresent (NativePath::child (folder, bare + other));
            deleteIfPresent (NativePath::child (folder, bare + thumbnailExtension));
        }

        return result;
    }
}

juce::File PresetStore::getPresetFolder (const juce::String& effectName)
{
    return getEffectPresetFolder (StyleEffect::watercolor, bareName (effectName));
}

juce::String PresetStore::bareName (const juce::String& name)
{
    // Traced for "../ .Soft": without the slash it is ".. .Soft", and the loop then takes off one
    // dot at a time until "Soft" is left. The trimStart in the loop matters because a blank behind
    // a dot would hide the next dot from the test.
    auto bare = juce::File::createLegalFileName (name.removeCharacters ("/\\")).trim();

    while (bare.startsWithChar ('.'))
        bare = bare.substring (1).trimStart();

    return bare;
}

juce::File PresetStore::getPresetFile (const juce::File& folder, const juce::String& name)
{
    const auto bare = bareName (name);
    return bare.isEmpty() ? juce::File() : NativePath::child (folder, bare + presetExtension);
}

juce::Result PresetStore::save (const juce::File& folder, const juce::String& name,
                                const KwPropertySet& settings, const KwImageRgbaBytes* composed)
{
    return saveContainer (folder, name, settings, composed, presetExtension, layerPresetExtension);
}

juce::Result PresetStore::saveLayerPreset (const juce::File& folder, const juce::String& name,
                                           const KwPropertySet& payload, const KwImageRgbaBytes* composed)
{
    // The extensions are swapped against save: storing "Rain" here writes Rain.prel, then removes
    // Rain.pre and Rain.jpg.
    return saveContainer (folder, name, payload, composed, layerPresetExtension, presetExtension);
}

bool PresetStore::load (const juce::File& file, KwPropertySet& out, bool* tooLarge)
{
    return ProjectFile::readSettingsFile (file, out, tooLarge);
}

bool PresetStore::remove (const juce::File& folder, const juce::String& name)
{
    const auto bare = bareName (name);

    if (bare.isEmpty())
        return false;

    bool ok = true;

    // &= does not short-circuit, so the remaining files are still tried after one could not be
    // deleted.
    for (auto extension : { presetExtension, layerPresetExtension, thumbnailExtension })
        ok &= deleteIfPresent (NativePath::child (folder, bare + extension));

    return ok;
}

bool PresetStore::upgradePresetFolders (const juce::File& applicationFolder)
{
    const auto path = applicationFolder.getFullPathName();

    // These folders are refused before anything is listed, since the steps below delete
    // recursively.
    if (path.isEmpty() || applicationFolder.isRoot()
        || applicationFolder == NativePath::getHomeFolder()
        || applicationFolder == AppFolders::getUserDataFolder())
        return false;

    const auto presets = applicationFolder.getChildFile (presetsFolderName);

    // With no preset folder there is nothing to clear, which counts as success.
    if (! NativePath::isFolder (presets))
        return true;

    bool ok = true;

    // Resolved once, as the base for the comparisons in isInside. If it cannot be resolved nothing
    // can be judged, so nothing is deleted.
    const auto root = realPath (presets);

    if (root.isEmpty())
        return false;

    // Only what really lies below the preset folder: a link leading out of it is removed as a
    // link, never followed.
    const auto isInside = [&] (const juce::File& file)
    {
        // The parent is resolved rather than the file, so a link is judged by where it stands and
        // not by where it points. The added "/" keeps a sibling such as "EffectPresets2" from
        // passing as a folder inside "EffectPresets". An unresolvable parent gives an empty text,
        // which matches neither test.
        const auto parent = realPath (file.getParentDirectory());
        return parent == root || parent.startsWith (root + "/");
    };

    // The system's own listing: names that are not UTF-8 are removed like any other.
    for (const auto& file : FolderListing::list (presets, juce::File::findFiles, "*", true))
        if (! file.getFileName().startsWithChar ('.') && isInside (file))
            ok &= NativePath::removeFile (file);

    // This loop sees only folders, so files lying directly in the preset folder depend on the loop
    // above.
    for (const auto& folder : FolderListing::list (presets, juce::File::findDirectories | juce::File::ignoreHiddenFiles))
        ok &= FolderListing::removeTree (folder);

    return ok;
}
