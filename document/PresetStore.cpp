#include "document/PresetStore.h"

#include "document/ProjectFile.h"
#include "layers/BuiltInStyles.h"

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
        char resolved[PATH_MAX];
        return ::realpath (file.getFullPathName().toRawUTF8(), resolved) != nullptr ? juce::String::fromUTF8 (resolved) : juce::String();
    }

    bool deleteIfPresent (const juce::File& file)
    {
        return ! file.exists() || file.deleteFile();
    }

    /** Writes <name><extension> in folder; once it is written, <name><other> and the stand-alone
        thumbnail of the name go. */
    juce::Result saveContainer (const juce::File& folder, const juce::String& name, const KwPropertySet& payload,
                                const KwImageRgbaBytes* composed, const char* extension, const char* other)
    {
        const auto bare = PresetStore::bareName (name);

        if (bare.isEmpty())
            return juce::Result::fail ("A preset needs a name");

        if (! folder.isDirectory() && ! folder.createDirectory())
            return juce::Result::fail ("The preset folder " + folder.getFullPathName() + " could not be created");

        const auto result = ProjectFile::writePreset (folder.getChildFile (bare + extension), payload, composed);

        if (result.wasOk())
        {
            deleteIfPresent (folder.getChildFile (bare + other));
            deleteIfPresent (folder.getChildFile (bare + thumbnailExtension));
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
    auto bare = juce::File::createLegalFileName (name.removeCharacters ("/\\")).trim();

    while (bare.startsWithChar ('.'))
        bare = bare.substring (1).trimStart();

    return bare;
}

juce::File PresetStore::getPresetFile (const juce::File& folder, const juce::String& name)
{
    const auto bare = bareName (name);
    return bare.isEmpty() ? juce::File() : folder.getChildFile (bare + presetExtension);
}

juce::Result PresetStore::save (const juce::File& folder, const juce::String& name,
                                const KwPropertySet& settings, const KwImageRgbaBytes* composed)
{
    return saveContainer (folder, name, settings, composed, presetExtension, layerPresetExtension);
}

juce::Result PresetStore::saveLayerPreset (const juce::File& folder, const juce::String& name,
                                           const KwPropertySet& payload, const KwImageRgbaBytes* composed)
{
    return saveContainer (folder, name, payload, composed, layerPresetExtension, presetExtension);
}

bool PresetStore::load (const juce::File& file, KwPropertySet& out)
{
    return ProjectFile::readSettingsFile (file, out);
}

bool PresetStore::remove (const juce::File& folder, const juce::String& name)
{
    const auto bare = bareName (name);

    if (bare.isEmpty())
        return false;

    bool ok = true;

    for (auto extension : { presetExtension, layerPresetExtension, thumbnailExtension })
        ok &= deleteIfPresent (folder.getChildFile (bare + extension));

    return ok;
}

bool PresetStore::upgradePresetFolders (const juce::File& applicationFolder)
{
    const auto path = applicationFolder.getFullPathName();

    if (path.isEmpty() || applicationFolder.isRoot()
        || applicationFolder == juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        || applicationFolder == juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory))
        return false;

    const auto presets = applicationFolder.getChildFile (presetsFolderName);

    if (! presets.isDirectory())
        return true;

    bool ok = true;

    const auto root = realPath (presets);

    if (root.isEmpty())
        return false;

    // Only what really lies below the preset folder: a link leading out of it is removed as a
    // link, never followed.
    const auto isInside = [&] (const juce::File& file)
    {
        const auto parent = realPath (file.getParentDirectory());
        return parent == root || parent.startsWith (root + "/");
    };

    for (const auto& entry : juce::RangedDirectoryIterator (presets, true, "*", juce::File::findFiles))
        if (! entry.isHidden() && isInside (entry.getFile()))
            ok &= entry.getFile().deleteFile();

    for (const auto& entry : juce::RangedDirectoryIterator (presets, false, "*", juce::File::findDirectories))
        if (! entry.isHidden())
            ok &= entry.getFile().isSymbolicLink() ? entry.getFile().deleteFile() : entry.getFile().deleteRecursively (false);

    return ok;
}
