#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** The two effect types that carry built-in styles. */
enum class StyleEffect
{
    watercolor,   ///< 32 styles, folder "Morvane"
    twoTone       ///< 28 styles, folder "Two Tone"
};

/** One built-in style: the settings a ".pre" file of the style holds. Colours are (red, green,
    blue) with alpha 255 and only used by the two-tone styles.
*/
struct BuiltInStyle
{
    int number;                 ///< 1-based; the files are "Style NN.pre" and "Style NN.jpg"
    float paintAreaSize;
    float saturation;
    float wetEdgeStrength;
    float wetEdgeDetail;
    int textureStyle;
    const char* washFile;       ///< with its extension, as stored
    float washHueShift;
    float washStrength;
    const char* bloomFile;      ///< with its extension, as stored
    float bloomStrength;
    int bloomStyle;
    std::uint8_t mainColour[3];
    std::uint8_t secondaryColour[3];
};

/** The built-in styles of an effect, in order; count receives their number (32 or 28). */
const BuiltInStyle* getBuiltInStyles (StyleEffect effect, int& count) noexcept;

/** The preset-folder name of an effect: its type display name, "Morvane" or "Two Tone". */
juce::String getStyleEffectFolderName (StyleEffect effect);

/** "Style NN" for a style number (two digits). */
juce::String getBuiltInStyleName (int number);

/** The ".pre" text of a style: a UTF-8 property-list document (XML declaration, plist DOCTYPE,
    one dict) whose keys stand in byte order, each key and its typed value (string, real,
    integer) on its own line indented by one tab. Reals are the float value written with up to
    17 significant digits ("1" for one, "0.0" for zero). Two-tone styles add the eight colour
    channel keys.
*/
juce::String createBuiltInStylePlist (StyleEffect effect, const BuiltInStyle& style);

/** A thumbnail's bytes supplied by the program: data may be null when there is none. */
struct StyleThumbnailBytes
{
    const void* data = nullptr;
    std::size_t size = 0;
};

/** Finds the JPEG thumbnail of a style (by effect and 1-based number). */
using StyleThumbnailSource = StyleThumbnailBytes (*) (StyleEffect effect, int number);

/** The process-wide thumbnail source used by installBuiltInStyles when none is passed. The
    program registers its embedded thumbnails at start-up; until then no thumbnails are written.
    Message thread.
*/
void setBuiltInStyleThumbnailSource (StyleThumbnailSource source) noexcept;
StyleThumbnailSource getBuiltInStyleThumbnailSource() noexcept;

/** The folder of an effect's presets: the user's application-data folder, "Morvane",
    "EffectPresets", then folderOverride when not empty, else the effect's folder name.
*/
juce::File getEffectPresetFolder (StyleEffect effect, const juce::String& folderOverride = {});

/** Writes one file named fileName (reduced to a bare name) into folder, creating missing
    folders: through a temporary file beside it that then replaces the target, so an existing
    file is either replaced whole or left as it was. A byte count of 0 writes an empty file.
    @returns false when the file could not be written
*/
bool installBuiltInPresetFile (const juce::File& folder, const juce::String& fileName,
                               const void* data, std::size_t size);

/** Installs every built-in style of effect into folder in table order: "Style 01.jpg",
    "Style 01.pre", "Style 02.jpg" and so on. Other files in the folder stay. A thumbnail that
    the source does not give (or no source) is skipped; a file that fails is skipped and the
    next one tried.
    @returns the number of files written
*/
int installBuiltInStyles (StyleEffect effect, const juce::File& folder,
                          StyleThumbnailSource thumbnails = getBuiltInStyleThumbnailSource());
