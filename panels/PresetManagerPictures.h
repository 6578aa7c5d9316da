#pragma once

#include <juce_graphics/juce_graphics.h>

/** The interface pictures of the style browser and its strip, by role. Every picture is stored
    at twice the size it is shown at; a registered picture of another size is rescaled to the
    stored size of its role, so the browser's layout does not depend on the artwork.
*/
namespace PresetManagerPictures
{
    /** The embedded picture called name at width x height; a null image when there is none. */
    juce::Image get (const juce::String& name, int width, int height);

    // The roles: names of the embedded pictures.
    inline const char* const effectTileMiddle = "butn-style-bar-l";
    inline const char* const effectTileMiddleDown = "butn-style-bar-l-active";
    inline const char* const effectTileEnd = "butn-style-bar-r";
    inline const char* const effectTileEndDown = "butn-style-bar-r-active";
    inline const char* const tileRowBackdrop = "butn-style-bar-stretch";
    inline const char* const applicationTileMiddle = "tab-app-name-l";
    inline const char* const applicationTileMiddleDown = "tab-app-name-l-active";
    inline const char* const applicationTileEnd = "tab-app-name-r";
    inline const char* const applicationTileEndDown = "tab-app-name-r-active";
    inline const char* const hideArrow = "ui_arrow-down";
    inline const char* const showArrow = "ui_arrow-up";
    inline const char* const savePreset = "tool_save-preset";
    inline const char* const savePresetDown = "tool_save-preset-down";
    inline const char* const deletePreset = "tool_delete-preset";
    inline const char* const deletePresetDown = "tool_delete-preset-down";
    inline const char* const randomizeStyle = "tool_random-style";
    inline const char* const randomizeStyleDown = "tool_random-style-down";
    inline const char* const tileRowLeft = "tool_arrowL";
    inline const char* const tileRowLeftDown = "tool_arrowL-down";
    inline const char* const tileRowRight = "tool_arrowR";
    inline const char* const tileRowRightDown = "tool_arrowR-down";
    inline const char* const thumbnailFrame = "shadow-preset";
    inline const char* const deleteBadge = "tool_M_delete";
    inline const char* const favouriteBadge = "butn_favorite_active";
    inline const char* const notFavouriteBadge = "butn_favorite";
    inline const char* const layerPresetMark = "icon_Mtab_append_preset_active";
}
