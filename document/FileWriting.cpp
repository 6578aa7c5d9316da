/*
 * Writes the contents to a hidden temporary file beside the target, then swaps it in once every
 * byte has been accepted. Each early return destroys the TemporaryFile object, which deletes its
 * file.
 */
#include "document/FileWriting.h"

juce::Result writeFileReplacing (const juce::File& target,
                                 const std::function<bool (juce::OutputStream&)>& writeContents,
                                 const juce::String& whatFailed)
{
    const auto fail = [&] (const juce::String& reason)
    {
        return juce::Result::fail ("cannot write " + target.getFullPathName() + ": " + reason);
    };

    if (target.isDirectory())
        return fail ("it is a folder");

    if (! target.getParentDirectory().isDirectory())
        return fail ("its folder does not exist");

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // The inner scope closes the stream before the replacement, so the file is not moved while
        // still open.
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk())
            return fail (out.getStatus().getErrorMessage().isNotEmpty() ? out.getStatus().getErrorMessage()
                                                                       : juce::String ("permission denied"));

        // The stream's own error is preferred; whatFailed serves when the callback gave up for
        // another reason.
        if (! writeContents (out))
            return fail (out.getStatus().failed() ? out.getStatus().getErrorMessage() : whatFailed);

        // Buffered bytes may fail only when flushed, so the status is read afterwards.
        out.flush();

        if (out.getStatus().failed())
            return fail (out.getStatus().getErrorMessage());
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("the file could not be replaced");

    return juce::Result::ok();
}
