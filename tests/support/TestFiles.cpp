#include "support/TestFiles.h"

namespace TestFiles
{
juce::File sourceDir()     { return juce::File (MORVANE_SOURCE_DIR); }
juce::File binaryDir()     { return juce::File (MORVANE_BINARY_DIR); }
juce::File sharedTestData() { return sourceDir().getParentDirectory().getChildFile ("shared").getChildFile ("testdata"); }

ScratchFolder::ScratchFolder()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                  .getNonexistentChildFile ("morvane-test", "", false))
{
    folder.createDirectory();
}

ScratchFolder::~ScratchFolder()
{
    folder.deleteRecursively();
}
}
