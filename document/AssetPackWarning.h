#pragma once

#include <juce_core/juce_core.h>

/** The warning the command-line programs give before they paint without the asset pack, the
    same words from both: "warning: no asset pack at PATH; painting without paper texture,
    washes and blooms" when nothing is at the pack's place (findAssetPackFile), "warning: the
    asset pack PATH is damaged; painting without ..." when a file is there but holds no pack
    that loads. PATH is written on one line (BatchJob::escapeForOneLine).

    @returns the warning without the program's prefix, or empty when the pack loaded
    Thread: any thread (it loads the pack's index when no one has yet).
*/
juce::String assetPackWarning();
