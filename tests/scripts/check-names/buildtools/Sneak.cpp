// A folder whose name begins like the build output's is read all the same.
bool there (const juce::File& file) { return file.exists(); }   // expect: File::exists
