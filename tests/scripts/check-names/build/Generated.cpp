// Build output is not read.
bool there (const juce::File& file) { return file.exists(); }
