#pragma once

/** How a layer stack and its layers store their settings. */
struct LayerStorageOptions
{
    /** Store each layer's settings as a named child set instead of plist XML text. Quick and
        lossless in memory (undo snapshots); child sets never reach a file, so projects and
        presets keep this off.
    */
    bool useChildSets = false;
};
