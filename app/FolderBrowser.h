#pragma once

#include "app/FolderBrowserListing.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The file dialog's browser: a path box with the folders above the one shown and a button to go
    up, the listing of the folder (FolderBrowserListing) and the name box.

    Every name keeps its bytes: the listing, the path box and the name box show
    NativePath::toDisplayText of a name, and the file they stand for is the one the system
    listed, never the shown text read back. A name typed by a person is taken as typed: a bare
    name in the folder shown, or a path ("/" inside it) resolved from there as the system
    resolves it ("~" an ordinary character, ".." the folder above through links).

    A click on a file puts its name in the name box; a double-click (or Return in the list) goes
    into a folder, or puts a file's name in the box and asks onChoose. Return in the name box asks
    onChoose. The owner decides what a chosen name means (going into a folder, or answering).
    For saving, the name box keeps its name when the folder changes; for opening it is emptied.

    Message thread only.
*/
class FolderBrowser : public juce::Component,
                      private juce::ListBoxModel
{
public:
    /** @param startingFile  a folder to show, or a file (that need not exist): its folder is shown
                             and its name put in the name box; empty: the current folder
        @param saving        the name box names a file to write (kept across folders)
    */
    FolderBrowser (const juce::File& startingFile, bool saving);
    ~FolderBrowser() override;

    /** Called when a person chooses the name in the box (Return there, a double-click or Return on
        a file of the list). */
    std::function<void()> onChoose;

    /** Shows folder and reads it again (for opening, the name box is emptied). */
    void setFolder (const juce::File& folder);
    const juce::File& getFolder() const noexcept { return listing.getFolder(); }

    /** Lists only the files matching patterns ("*.jpg;*.JPG", letter case aside). */
    void setPatterns (const juce::String& patterns);

    /** Puts a name in the name box: a bare name in the folder shown, or a path, as held text (its
        kept bytes are shown readably, and getFileName gives them back while the box is unedited).
    */
    void setFileName (const juce::String& name);

    /** The name in the box: the one last set while the box shows it unedited, else the text typed. */
    juce::String getFileName() const;

    /** The file the name box names, resolved from the folder shown; empty when the box is empty
        or the name cannot be resolved.
    */
    juce::File getNamedFile() const;

    /** Goes into folder, which the name box named: for saving, the box gets back the name last
        set in it (a typed path to a folder is no name to keep); for opening it is emptied. */
    void enterFolder (const juce::File& folder);

    /** Gives the name box the keyboard, its text selected so that typing replaces it. */
    void focusNameBox();

    const FolderBrowserListing& getListing() const noexcept { return listing; }
    juce::ComboBox& getPathBox() noexcept { return pathBox; }
    juce::Button& getUpButton() noexcept { return *upButton; }
    juce::ListBox& getList() noexcept { return list; }
    juce::TextEditor& getNameBox() noexcept { return nameBox; }

    void resized() override;
    void lookAndFeelChanged() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    /** A double-click or Return on a row. */
    void openRow (int row);
    /** The path box chose a place or was typed into. */
    void pathChosen();
    /** Fills the path box with the folder shown and the places above it. */
    void showPlaces();

    FolderBrowserListing listing;
    juce::Array<juce::File> places;
    juce::ComboBox pathBox;
    std::unique_ptr<juce::Button> upButton;
    juce::ListBox list { "Files", this };
    juce::TextEditor nameBox;
    juce::Label nameLabel { {}, "file:" };
    const bool saving;
    juce::String keptName;    ///< the name last set, as held text
    juce::String shownName;   ///< how the box showed it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderBrowser)
};
