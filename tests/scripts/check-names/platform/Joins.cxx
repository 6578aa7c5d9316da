// Inside platform/, text becomes a File only through NativePath.
#include <functional>
#include <juce_core/juce_core.h>

juce::File child (const juce::File& folder, const juce::String& name);   // a declaration
juce::File pathOf (int descriptor, const juce::File& fallback);           // another
std::function<juce::File (int n)> series;                                 // a function's type

juce::File joins (const juce::File& folder, const juce::String& text)
{
    const juce::File made (text + "/x");               // expect: a File made from text
    const auto temporary = juce::File (text);          // expect: a File made from text
    const auto braced = juce::File { text };           // expect: a File made from text
    const auto joined = folder.getChildFile (text);    // expect: File::getChildFile
    const auto sibling = folder
                           .getSiblingFile (text);     // expect: File::getSiblingFile
    const auto unchecked = juce::File::createFileWithoutCheckingPath (text);   // expect: File::createFileWithoutCheckingPath
    const auto empty = juce::File();                   // an empty File is no name
    const auto copied = made;
    return NativePath::child (folder, text);           // the way to join
}
