#include "app/WorkspaceFileChooser.h"

#include "platform/NativePath.h"
#include "widgets/KwQuestionBox.h"
#include "widgets/KwWorkspaceController.h"

WorkspaceFileChooser::WorkspaceFileChooser (const FileChooserRequest& r)
    : request (r),
      choice (FileDialogFilters::choose (r.pattern, r.saving, r.startingFile))
{
    int browserFlags = juce::FileBrowserComponent::canSelectFiles;
    browserFlags |= request.saving ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode;

    browser = std::make_unique<juce::FileBrowserComponent> (browserFlags, request.startingFile, nullptr, nullptr);
    browser->addListener (this);
    addAndMakeVisible (*browser);

    for (auto* child : browser->getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child); editor != nullptr && nameBox == nullptr)
            nameBox = editor;

    if (nameBox != nullptr)
        nameBox->addListener (this);

    for (size_t i = 0; i < choice.entries.size(); ++i)
        typeList.addItem (choice.entries[i].description + " (" + choice.entries[i].pattern + ")", (int) i + 1);

    typeList.onChange = [this] { selectType (typeList.getSelectedItemIndex()); };
    addAndMakeVisible (typeLabel);
    addAndMakeVisible (typeList);

    okButton.setButtonText (request.saving ? "Save" : "Open");
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);

    selectType (choice.selected - 1);
    setSize (640, 480);
}

WorkspaceFileChooser::~WorkspaceFileChooser()
{
    if (nameBox != nullptr)
        nameBox->removeListener (this);

    browser->removeListener (this);
    browser->setFileFilter (nullptr);
}

void WorkspaceFileChooser::selectType (int index)
{
    if (index < 0 || index >= (int) choice.entries.size())
        return;

    typeList.setSelectedItemIndex (index, juce::dontSendNotification);
    auto newFilter = std::make_unique<juce::WildcardFileFilter> (choice.entries[(size_t) index].pattern, "*",
                                                                  choice.entries[(size_t) index].description);
    browser->setFileFilter (newFilter.get());
    filter = std::move (newFilter);
}

juce::File WorkspaceFileChooser::getChosenFile() const
{
    auto file = browser->getSelectedFile (0);

    if (file == juce::File() || NativePath::isFolder (file))
        return {};

    if (! request.saving)
        return NativePath::isFile (file) ? file : juce::File();

    if (file.getFileExtension().isEmpty())
    {
        // The type chosen in the list names the ending ("*.jpg;*.JPG" gives "jpg"); a list entry
        // without one leaves the table's default extension.
        const auto index = typeList.getSelectedItemIndex();
        auto extension = choice.defaultExtension;

        if (juce::isPositiveAndBelow (index, (int) choice.entries.size()))
        {
            const auto first = choice.entries[(size_t) index].pattern.upToFirstOccurrenceOf (";", false, false).trim();

            if (first.startsWith ("*.") && first.substring (2).containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                 && first.length() > 2)
                extension = first.substring (2);
        }

        if (extension.isNotEmpty())
            file = NativePath::withFileExtension (file, extension);
    }

    return file;
}

void WorkspaceFileChooser::accept()
{
    const auto file = getChosenFile();

    if (file == juce::File())
        return;

    if (request.saving && request.warnAboutOverwriting && NativePath::exists (file) && ! confirmReplace (file))
        return;

    finish (1);
}

bool WorkspaceFileChooser::confirmReplace (const juce::File& file)
{
    // Keeping the file is the default: Return (or Escape) never replaces anything.
    KwQuestionBox::Question question;
    question.title = "File already exists";
    question.message = "There's already a file called \"" + file.getFileName() + "\". Do you want to replace it?";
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

void WorkspaceFileChooser::fileDoubleClicked (const juce::File& file)
{
    if (! NativePath::isFolder (file))
        accept();
}

void WorkspaceFileChooser::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // getChosenFile is empty for a folder (or, when opening, for a file that does not exist).
    if (editor.getText().containsChar (juce::File::getSeparatorChar()) && getChosenFile() != juce::File())
        accept();
}

void WorkspaceFileChooser::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        accept();
    else
        finish (0);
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

juce::File WorkspaceFileChooser::run (const FileChooserRequest& request)
{
    WorkspaceFileChooser chooser (request);
    auto* parent = juce::TopLevelWindow::getActiveTopLevelWindow();

    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&chooser);
    options.dialogTitle = request.title;
    options.dialogBackgroundColour = juce::Colours::darkgrey;
    options.componentToCentreAround = parent;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = true;

    const bool chosen = options.runModal() == 1;

    // The dialog's window is gone: what it covered is drawn again at once, and the keyboard goes
    // back to the workspace (nothing else gives it back without a window manager).
    if (parent != nullptr)
        parent->repaint();

    KwWorkspaceController::returnKeyboardFocus();

    return chosen ? chooser.getChosenFile() : juce::File();
}
