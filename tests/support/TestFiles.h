#pragma once

#include <juce_core/juce_core.h>

/** Where tests find their fixtures and put their scratch files. */
namespace TestFiles
{
    /** The third-party conformance pictures: ../shared/testdata beside the source tree. */
    juce::File sharedTestData();

    /** The project's source folder. */
    juce::File sourceDir();

    /** The build folder (where the asset pack and tools land). */
    juce::File binaryDir();

    /** A fresh empty folder for one test, removed when the object dies. */
    class ScratchFolder
    {
    public:
        ScratchFolder();
        ~ScratchFolder();
        const juce::File& get() const noexcept { return folder; }
        juce::File getChildFile (const juce::String& name) const { return folder.getChildFile (name); }

    private:
        juce::File folder;
    };
}
