// Calls the checker must find however they are written; "expect:" names what it reports.
// A comment that says file.exists() or getenv ("HOME") is not a call.
#include <juce_core/juce_core.h>

inline bool checks (const juce::File& file, const juce::File* pointer, juce::TextEditor& editor)
{
    const char* text = "file.exists() && std::getenv (\"HOME\")";
    editor.setReadOnly (true);   // the editor's (names: not a File)

    return (&file)->exists()                        // expect: File::exists
        || pointer->existsAsFile()                  // expect: File::existsAsFile
        || pointer -> isDirectory ()                // expect: File::isDirectory
        || file
               .isSymbolicLink                      // expect: File::isSymbolicLink
               ()
        || NativePath::exists (file)                // the replacement itself
        || text == nullptr;
}
