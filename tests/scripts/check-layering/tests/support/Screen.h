static juce::Displays& screens() { return const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays()); }  // expect: writes into the framework's list of displays
auto& list = const_cast<  // expect: writes into the framework's list of displays
    juce::Array<juce::Displays::Display>&> (juce::Desktop::getInstance().getDisplays().displays);
const auto& seen = juce::Desktop::getInstance().getDisplays();
auto* text = const_cast<char*> (name);
