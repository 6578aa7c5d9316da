#pragma once

#include "app/FolderBrowser.h"
#include "document/FileDialogFilters.h"
#include "widgets/KwDialogKeys.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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

/** The program's file dialog: a FolderBrowser (the folder's listing read under its own bytes)
    with a "File type" list holding the table FileDialogFilters picks for the request (the
    caller's pattern is never shown as such). Choosing a type filters the listing by that type's
    patterns.

    Saving: the name the dialog answers always ends in an extension of the list (a name without
    one, or with one no type of the list has, gets the chosen type's), so what is written matches
    the name. Choosing another type gives the name in the box that type's extension, made free by
    SaveNames::firstFree. A name anything holds is answered only after "File already exists"
    (when the request asks for it), whose default answer keeps the file.

    The dialog opens with the keyboard in the name box: Return answers with the name shown. With the
    keyboard on the type list Return answers too, once the list is closed (a click, Space or
    Alt+Down opens it; the arrow keys step through the types). "Save" ("Open") is drawn as the
    default button, with the alerts' ring; a button that holds the keyboard takes Return and has
    the ring instead (Cancel then cancels).

    Message thread only.
*/
class WorkspaceFileChooser : public juce::Component
{
public:
    explicit WorkspaceFileChooser (const FileChooserRequest& request);
    ~WorkspaceFileChooser() override;

    /** Shows the dialog in a modal window and waits for the answer.
        @returns the chosen file, or an empty File when the dialog was cancelled
    */
    static juce::File run (const FileChooserRequest& request);

    /** The file the dialog would answer now: for opening an existing file that is not a folder,
        for saving the named file with its extension settled; empty when nothing acceptable is
        named.
    */
    juce::File getChosenFile() const;

    /** Presses "Save" or "Open": a name that names a folder goes into it; otherwise asks about
        overwriting when the request says so (keeping the existing file is the answer Return
        gives; kept, the name box has the keyboard again), then ends the modal state with 1 when a
        file is chosen.
    */
    void accept();

    /** Asked before a save answers with a name something holds (when the request warns about
        overwriting); true replaces it. The "File already exists" question unless a test answers.
    */
    std::function<bool (const juce::File& file)> askToReplace = confirmReplace;

    juce::ComboBox& getTypeList() noexcept { return typeList; }
    FolderBrowser& getBrowser() noexcept { return *browser; }
    juce::Button& getAcceptButton() noexcept { return okButton; }

    /** Shows the type entry index (0-based) and filters the listing by its patterns; for saving,
        gives the name in the box that type's extension (see the class comment).
    */
    void selectType (int index);

    /** Gives the name box the keyboard (the dialog's window does so whenever it gets the keyboard
        itself, as it does when it opens).
    */
    void focusNameBox();

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

private:
    /** The "File type" list: Return, which the framework's list takes to open itself, presses
        onReturn instead; Space and Alt+Down open it. */
    class TypeList : public juce::ComboBox
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override;

        std::function<void()> onReturn;
    };

    void finish (int result);
    /** True when name matches a type of the list (its extension is one a save may keep). */
    bool hasListExtension (const juce::String& name) const;
    /** Asks "File already exists"; true only for "Replace" (the default answer keeps the file). */
    static bool confirmReplace (const juce::File& file);

    FileChooserRequest request;
    FileDialogFilters::Choice choice;
    std::unique_ptr<FolderBrowser> browser;
    juce::Label typeLabel { {}, "File type:" };
    TypeList typeList;
    int shownType = -1;   ///< the type whose patterns filter the listing (and whose extension the name has)
    juce::TextButton okButton, cancelButton { "Cancel" };
    KwDialogKeys::ReturnMarkFollower returnMark { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceFileChooser)
};
