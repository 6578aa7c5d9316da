#include "app/WorkspaceFileChooser.h"

#include "app/SaveNames.h"
#include "document/CommandLine.h"
#include "platform/NativePath.h"
#include "widgets/KwQuestionBox.h"
#include "widgets/KwTransientDialog.h"
#include "widgets/KwWorkspaceController.h"
#include "widgets/ApplicationLoop.h"

#include <algorithm>

namespace
{
    /** The dialog's window. A window takes the keyboard itself when it is given it (as the window
        manager does when the dialog appears), where nothing could be typed: it hands the keyboard
        on to the name box. It stays above the main window and takes the keyboard back from it
        (KwTransientDialog).
    */
    class FileChooserWindow : public juce::DialogWindow
    {
    public:
        FileChooserWindow (const juce::String& title, WorkspaceFileChooser& content)
            : juce::DialogWindow (title, juce::Colours::darkgrey, true, true),
              chooser (content)
        {
            setUsingNativeTitleBar (false);
            setContentNonOwned (&content, true);
            setResizable (true, false);
        }

        void closeButtonPressed() override { setVisible (false); }

        void focusGained (FocusChangeType) override { chooser.focusNameBox(); }

    private:
        WorkspaceFileChooser& chooser;
        KwTransientDialog transient { *this };
    };
}

WorkspaceFileChooser::WorkspaceFileChooser (const FileChooserRequest& r)
    : request (r),
      choice (FileDialogFilters::choose (r.pattern, r.saving, r.startingFile))
{
    browser = std::make_unique<FolderBrowser> (request.startingFile, request.saving);
    browser->onChoose = [this] { accept(); };
    browser->setExplicitFocusOrder (1);
    addAndMakeVisible (*browser);

    for (size_t i = 0; i < choice.entries.size(); ++i)
        typeList.addItem (choice.entries[i].description + " (" + choice.entries[i].pattern + ")", (int) i + 1);

    typeList.setTitle ("File type");
    typeList.onChange = [this] { selectType (typeList.getSelectedItemIndex()); };
    typeList.onReturn = [this] { accept(); };
    addAndMakeVisible (typeLabel);
    addAndMakeVisible (typeList);

    okButton.setButtonText (request.saving ? "Save" : "Open");
    okButton.onClick = [this] { accept(); };
    cancelButton.onClick = [this] { finish (0); };
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    // The type the table chose first filters the listing; the proposed name stays as it came.
    if (juce::isPositiveAndBelow (choice.selected - 1, (int) choice.entries.size()))
    {
        typeList.setSelectedItemIndex (choice.selected - 1, juce::dontSendNotification);
        browser->setPatterns (choice.entries[(size_t) choice.selected - 1].pattern);
        shownType = choice.selected - 1;
    }

    setSize (640, 480);
}

WorkspaceFileChooser::~WorkspaceFileChooser() = default;

void WorkspaceFileChooser::selectType (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) choice.entries.size()))
        return;

    const auto& entry = choice.entries[(size_t) index];
    typeList.setSelectedItemIndex (index, juce::dontSendNotification);
    browser->setPatterns (entry.pattern);
    shownType = index;

    if (! request.saving)
        return;

    const auto named = browser->getNamedFile();

    if (named == juce::File() || NativePath::isFolder (named) || FileDialogFilters::matches (entry, named.getFileName()))
        return;

    // "photo (1).jpg" becomes "photo (1).png", or the next free name of its series; a name with
    // an extension no type of the list has keeps it and gets the type's after it.
    const auto extension = FileDialogFilters::extensionFor (choice, index);
    const auto name = named.getFileName();
    const auto renamed = SaveNames::firstFree (hasListExtension (name)
                                                   ? NativePath::withFileExtension (named, extension)
                                                   : NativePath::child (named.getParentDirectory(), name + "." + extension));

    browser->setFileName (renamed.getParentDirectory() == browser->getFolder() ? renamed.getFileName()
                                                                                : renamed.getFullPathName());
}

bool WorkspaceFileChooser::hasListExtension (const juce::String& name) const
{
    return std::any_of (choice.entries.begin(), choice.entries.end(),
                        [&name] (const FileDialogFilters::Entry& entry) { return FileDialogFilters::matches (entry, name); });
}

juce::File WorkspaceFileChooser::getChosenFile() const
{
    const auto file = browser->getNamedFile();

    if (file == juce::File() || NativePath::isFolder (file))
        return {};

    // A name the system refuses to look at (in a folder that may not be entered) is taken too:
    // its opening says why it cannot be read. One that is not there is not.
    if (! request.saving)
        return NativePath::isFile (file) || CommandLine::namesSomething (file.getFullPathName()) ? file : juce::File();

    const auto name = file.getFileName();

    if (hasListExtension (name))
        return file;

    return NativePath::child (file.getParentDirectory(),
                              name + "." + FileDialogFilters::extensionFor (choice, typeList.getSelectedItemIndex()));
}

void WorkspaceFileChooser::accept()
{
    // A type picked or stepped to just before is told to the dialog on a message of its own,
    // which a quick key may overtake: the name takes its extension first.
    if (typeList.getSelectedItemIndex() != shownType)
        selectType (typeList.getSelectedItemIndex());

    const auto named = browser->getNamedFile();

    if (named == juce::File())
        return;

    if (NativePath::isFolder (named))
    {
        browser->enterFolder (named);
        return;
    }

    const auto file = getChosenFile();

    if (file == juce::File())
        return;

    if (NativePath::isFolder (file))
    {
        browser->enterFolder (file);
        return;
    }

    if (request.saving && request.warnAboutOverwriting && ! SaveNames::isFree (file))
    {
        // The name box holds the keyboard while the question is asked, whichever button asked:
        // it has it back when the file is kept, to type another name.
        focusNameBox();

        if (! (askToReplace != nullptr && askToReplace (file)))
            return;
    }

    finish (1);
}

bool WorkspaceFileChooser::confirmReplace (const juce::File& file)
{
    // Keeping the file is the default: Return (or Escape) never replaces anything.
    KwQuestionBox::Question question;
    question.title = "File already exists";
    question.message = "There's already a file called \"" + NativePath::toDisplayText (file.getFileName())
                     + "\". Do you want to replace it?";
    question.icon = juce::MessageBoxIconType::WarningIcon;
    question.answers = { { "Replace", {} }, { "Cancel", {} } };
    question.defaultAnswer = question.cancelAnswer = 1;
    return KwQuestionBox::ask (question) == 0;
}

void WorkspaceFileChooser::finish (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
    else if (isCurrentlyModal (false))
        exitModalState (result);
}

bool WorkspaceFileChooser::TypeList::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::returnKey))
    {
        if (onReturn != nullptr)
            onReturn();

        return true;
    }

    if (key == juce::KeyPress (juce::KeyPress::spaceKey) || key == juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::altModifier, 0))
    {
        if (! isPopupActive())
            showPopup();

        return true;
    }

    return juce::ComboBox::keyPressed (key);
}

void WorkspaceFileChooser::focusNameBox()
{
    browser->focusNameBox();
}

void WorkspaceFileChooser::resized()
{
    auto area = getLocalBounds().reduced (8);
    auto bottom = area.removeFromBottom (28);
    cancelButton.setBounds (bottom.removeFromRight (90));
    bottom.removeFromRight (8);
    okButton.setBounds (bottom.removeFromRight (90));
    typeLabel.setBounds (bottom.removeFromLeft (70));
    typeList.setBounds (bottom.removeFromLeft (juce::jmin (300, bottom.getWidth())));
    area.removeFromBottom (8);
    browser->setBounds (area);
}

void WorkspaceFileChooser::paintOverChildren (juce::Graphics& g)
{
    KwDialogKeys::drawReturnMark (g, *this, &okButton);
}

juce::File WorkspaceFileChooser::run (const FileChooserRequest& request)
{
    WorkspaceFileChooser chooser (request);
    auto* parent = juce::TopLevelWindow::getActiveTopLevelWindow();
    int result = 0;
    {
        FileChooserWindow window (request.title, chooser);
        window.centreAroundComponent (parent, window.getWidth(), window.getHeight());
        window.setVisible (true);
        chooser.focusNameBox();
        result = ApplicationLoop::runModalLoop (window);
    }

    // The dialog's window is gone: what it covered is drawn again at once, and the keyboard goes
    // back to the workspace (nothing else gives it back without a window manager).
    if (parent != nullptr)
        parent->repaint();

    KwWorkspaceController::returnKeyboardFocus();

    return result == 1 ? chooser.getChosenFile() : juce::File();
}
