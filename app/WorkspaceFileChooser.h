#pragma once

#include "document/FileDialogFilters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the workspace asks a file dialog for. */
struct FileChooserRequest
{
    juce::String title;                 ///< the window title ("Save Project Location")
    juce::String pattern;               ///< the caller's pattern ("*.mvd;"); picks the type list shown
    juce::File startingFile;            ///< the folder shown first and, for saving, the name proposed
    bool saving = false;                ///< a save dialog; otherwise one existing file is opened
    bool warnAboutOverwriting = false;  ///< saving only: ask before an existing file is chosen
};

/** The program's file dialog: the framework's own file browser with a "file type" list holding
    the table FileDialogFilters picks for the request (the caller's pattern is never shown as
    such). Choosing a type filters the listing by that type's patterns. A save dialog gives a
    typed name without an extension the ending of the type chosen in the list (the table's
    default extension when that type names none).

    Message thread only.
*/
class WorkspaceFileChooser : public juce::Component,
                             private juce::FileBrowserListener,
                             private juce::Button::Listener,
                             private juce::TextEditor::Listener
{
public:
    explicit WorkspaceFileChooser (const FileChooserRequest& request);
    ~WorkspaceFileChooser() override;

    /** Shows the dialog in a modal window and waits for the answer.
        @returns the chosen file, or an empty File when the dialog was cancelled
    */
    static juce::File run (const FileChooserRequest& request);

    /** The file the dialog would answer now (empty when nothing acceptable is chosen). */
    juce::File getChosenFile() const;

    /** Presses "OK": asks about overwriting when the request says so (keeping the existing file
        is the answer Return gives), then ends the modal state with 1 when a file is chosen. */
    void accept();

    juce::ComboBox& getTypeList() noexcept { return typeList; }
    juce::FileBrowserComponent& getBrowser() noexcept { return *browser; }

    /** Shows the type entry index (0-based) and filters the listing by its patterns. */
    void selectType (int index);

    void resized() override;

private:
    void selectionChanged() override {}
    void fileClicked (const juce::File&, const juce::MouseEvent&) override {}
    void fileDoubleClicked (const juce::File& file) override;
    void browserRootChanged (const juce::File&) override {}
    void buttonClicked (juce::Button* button) override;
    /** Return in the name box: a typed path to a file (not a folder) answers the dialog at once;
        the framework's browser would only go to its folder first. */
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void finish (int result);
    /** Asks "File already exists"; true only for "Replace" (the default answer keeps the file). */
    static bool confirmReplace (const juce::File& file);

    FileChooserRequest request;
    FileDialogFilters::Choice choice;
    std::unique_ptr<juce::WildcardFileFilter> filter;
    std::unique_ptr<juce::FileBrowserComponent> browser;
    juce::Label typeLabel { {}, "File type:" };
    juce::ComboBox typeList;
    juce::TextButton okButton, cancelButton { "Cancel" };
    juce::TextEditor* nameBox = nullptr;   ///< the browser's own name box

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceFileChooser)
};
