// Hidden folders and upper-case suffixes are read.
inline auto home() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }   // expect: File::getSpecialLocation
