#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/stored/KwPropertySet.h"

#include <juce_core/juce_core.h>

/** The user's effect presets in "EffectPresets/<effect>/" of the per-user folder.

    A preset saved by the user is one file <name>.pre: the project container holding the effect
    layer's settings and a 400 x 400 thumbnail of the painted picture. The built-in styles
    (installBuiltInStyles) stand beside them as plist XML <name>.pre with a <name>.jpg thumbnail;
    a layer preset is <name>.prel. Names are reduced to bare file names, so no name reaches
    another folder. Writes go through a temporary file and a rename.
*/
namespace PresetStore
{
    /** The preset folder of an effect type, by its display name ("Morvane", "Two Tone"). */
    juce::File getPresetFolder (const juce::String& effectName);

    /** A name as a bare file name: no folder separators, no characters files may not carry,
        no leading dots or surrounding spaces; empty when nothing usable is left. */
    juce::String bareName (const juce::String& name);

    /** The preset file <name>.pre of a folder; an empty File for a name with nothing usable. */
    juce::File getPresetFile (const juce::File& folder, const juce::String& name);

    /** Saves settings as the user preset <name>.pre in folder (created when missing). Only after
        the file was written are a layer preset and a stand-alone thumbnail of the same name
        removed.
        @param composed  the painted picture the thumbnail shows (null: grey)
        @returns ok, or the reason nothing was written
    */
    juce::Result save (const juce::File& folder, const juce::String& name,
                       const KwPropertySet& settings, const KwImageRgbaBytes* composed);

    /** Saves a layer preset (the layers' payload) as <name>.prel in folder (created when
        missing). Only after the file was written are an effect preset and a stand-alone
        thumbnail of the same name removed.
        @param composed  the painted picture the thumbnail shows (null: grey)
        @returns ok, or the reason nothing was written
    */
    juce::Result saveLayerPreset (const juce::File& folder, const juce::String& name,
                                  const KwPropertySet& payload, const KwImageRgbaBytes* composed);

    /** Reads a preset file in the "VER3", "VER2" or plist XML form.
        @param tooLarge  when not null, tells whether the preset was refused for its size (more
                         than ProjectFile::maxSettingsFileBytes or maxSettingsPairs)
        @returns false, out untouched, for a missing, unreadable or empty preset or any other
                 form, for anything but a regular file (a fifo or device is never waited on) and
                 for a preset too large (see ProjectFile::readSettings)
    */
    bool load (const juce::File& file, KwPropertySet& out, bool* tooLarge = nullptr);

    /** Deletes <name>.pre, <name>.prel and <name>.jpg of folder.
        @returns false when the name is not usable or a file that exists could not be deleted
    */
    bool remove (const juce::File& folder, const juce::String& name);

    /** Clears the preset folders for a fresh install of the built-in styles: every non-hidden
        file below applicationFolder/"EffectPresets" at any depth, then every non-hidden folder
        directly in it. Nothing outside that folder is touched.
        @param applicationFolder  the program's per-user folder; refused (false, nothing
                                  deleted) when empty, the file-system root or the home folder
        @returns false when refused or a deletion failed
    */
    bool upgradePresetFolders (const juce::File& applicationFolder);
}
