// The one conversion may make Files from text and read the environment.
#include <cstdlib>
#include <juce_core/juce_core.h>

juce::File fromText (const juce::String& text) { return juce::File (text); }
const char* home() { return std::getenv ("HOME"); }
bool asks (const juce::File& file) { return file.exists(); }   // expect: File::exists
