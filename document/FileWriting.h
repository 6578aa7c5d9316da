#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Writes a file the user keeps: the bytes go to a temporary file in the target's folder, which
    then replaces the target; a target that is a folder, or whose folder is missing, is refused.
    @returns ok, or a failed result naming the file and the reason; on failure the target is as
             it was and no temporary is left
*/
juce::Result writeFileReplacing (const juce::File& target,
                                 const std::function<bool (juce::OutputStream&)>& writeContents,
                                 const juce::String& whatFailed);
