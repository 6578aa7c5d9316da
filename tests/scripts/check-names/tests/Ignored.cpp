// The tests are not checked: they make the files they read.
bool made (const juce::File& file) { return file.replaceWithText ("x") && file.exists(); }
