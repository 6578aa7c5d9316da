#pragma once

#include <juce_events/juce_events.h>

#include <string>

/** The per-user settings file: string keys and values, stored as an XML properties document
    (a "PROPERTIES" element holding one "VALUE" element per key, with the value in its "val"
    attribute, or as a child element when the value is itself XML text).

    Reading goes through pugixml, never the framework's XML parser. A missing, empty, truncated,
    oversized or malformed file leaves the set empty, so every reader gets its default; so does
    anything but a regular file (a fifo, a device, a folder), which is never waited on
    (RegularFile). A value whose XML nests deeper than maxValueDepth is dropped, its key reading
    its default. Writing puts one value on a line and each value's XML as it stands, never
    re-indented, so the file keeps its size from one start to the next; a file the next start
    would refuse for its size is never written (save). Every
    change marks the set as changed and (re)starts the save delay; the file is then written
    through a temporary file beside it that replaces the old one, so a failed write leaves the
    previous file whole; a settings file that is a link (kept in a dotfiles folder) is written
    through to the file it leads to and stays a link (AtomicFileWriter); one that leads to a
    device or a fifo (/dev/null) is left alone, and the settings are not saved.

    Keys and values are read and written as the bytes they stand for (NativePath), and the file
    stays well-formed UTF-8 XML that any XML reader takes: an entry whose key or value holds
    bytes XML text cannot hold (a path that is not UTF-8, a control character) is written with
    the attribute bytes="percent-escaped", its key and value then holding each such byte, and
    each "%", as "%XX"; every other entry is written as it always was. A stored path that is not
    UTF-8 comes back as the same bytes, and a file written before the escaped form, with such
    bytes as they stand, is read, not dropped. Reading and saving take time in proportion to the number of keys (tens of
    thousands of them start at once), never in proportion to its square. Message thread.
*/
class SettingsFile : public juce::PropertySet,
                     private juce::Timer
{
public:
    /** The largest settings file that is read; a larger one is ignored. */
    static constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

    /** The deepest a value's XML may nest, the value's own element counting 1; the program's
        own values (a layer plist) nest three deep.
    */
    static constexpr int maxValueDepth = 8;

    /** Opens (reads) the file; nothing is written until a value changes.
        @param file         the settings file; its folder is created when the file is saved
        @param saveDelayMs  how long after the last change the file is written; 0 or less
                            writes at every change
    */
    explicit SettingsFile (const juce::File& file, int saveDelayMs = 3000);

    /** Writes pending changes. */
    ~SettingsFile() override;

    /** The file this set is kept in. */
    const juce::File& getFile() const noexcept { return file; }

    /** True when a change has not reached the file yet. */
    bool needsToBeSaved() const noexcept { return changed; }

    /** Writes the file when there are unsaved changes.
        @returns false when a needed write failed (the changes stay pending)
    */
    bool saveIfNeeded();

    /** Writes the file now.

        A file is never written larger than maxFileBytes, which the next start would refuse to
        read: past it the values are written without line breaks or indentation, and when even
        that is too large, nothing is written. A failure is logged (juce::Logger) once, not again
        while the same failure repeats.
        @returns false when it could not be written (the old file is left as it was: its target
                 is a folder, a device or a fifo, or a link to one; the settings have outgrown
                 maxFileBytes; the system refused)
    */
    bool save();

    /** Replaces every value with the file's contents (or nothing, when it cannot be read). */
    void reload();

    /** The document text of the values as they would be saved (keys in natural order). */
    juce::String createDocumentText() const;

    /** The document as the bytes that are saved: createDocumentText with every kept byte
        (NativePath) written as itself.
        @param compact  all values on one line, with no indentation: the form saved when one
                        value a line would pass maxFileBytes
    */
    std::string createDocumentBytes (bool compact = false) const;

    /** Parses document text into key/value pairs (a repeated key takes its last value); false
        (and nothing added) when the text is not a well-formed properties document.
    */
    static bool parseDocumentText (const juce::String& text, juce::StringPairArray& values);

protected:
    void propertyChanged() override;

private:
    void timerCallback() override;
    bool reportUnsaved (const juce::String& reason);

    juce::File file;
    juce::String reportedFailure;   // the failure logged last, until a save succeeds
    int saveDelayMs;
    bool changed = false;
    bool loading = false;

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
