/*
 * Chooses the warning in two steps: whether the loaded index has any groups, then whether a file
 * exists at the pack's path.
 */
#include "document/AssetPackWarning.h"

#include "document/BatchJob.h"
#include "imaging/assetpack/AssetPack.h"
#include "platform/NativePath.h"

juce::String assetPackWarning()
{
    if (! getAssetPackIndex()->groups.empty())
        return {};

    const auto pack = findAssetPackFile();
    const auto path = BatchJob::escapeForOneLine (pack.getFullPathName());
    const auto without = juce::String ("; painting without paper texture, washes and blooms");

    // An empty juce::File skips the disk check and falls through to the "no asset pack" wording.
    if (pack != juce::File() && NativePath::exists (pack))
        return "warning: the asset pack " + path + " is damaged" + without;

    return "warning: no asset pack at " + path + without;
}
