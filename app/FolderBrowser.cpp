/*
 * Keeps the three parts of a file browser in step: the path box, the up button and the rows of the
 * list lead to setFolder, which rereads the listing and then refills the list and the path box
 * from it. File names go a second way, through setFileName and getFileName, which hold the real
 * name beside the readable text in the box. The list box addresses entries by row number, so the
 * listing and the list's content have to change together. What a chosen name means is left to the
 * owner through onChoose.
 */
#include "app/FolderBrowser.h"

#include "platform/NativePath.h"

FolderBrowser::FolderBrowser (const juce::File& startingFile, bool savingName)
    : saving (savingName)
{
    // A starting file that is an existing folder passes both tests below: it is shown as it is,
    // with no name.
    auto folder = startingFile;
    juce::String name;

    if (startingFile == juce::File())
    {
        folder = NativePath::getCurrentFolder();
    }
    else if (! NativePath::isFolder (startingFile))
    {
        folder = startingFile.getParentDirectory();
        name = startingFile.getFileName();
    }

    pathBox.setEditableText (true);
    pathBox.setTitle ("Folder");
    pathBox.onChange = [this] { pathChosen(); };
    addAndMakeVisible (pathBox);

    list.setOutlineThickness (1);
    addAndMakeVisible (list);

    nameBox.setMultiLine (false);
    nameBox.setSelectAllWhenFocused (true);
    nameBox.setTitle ("File name");
    // Return and Escape go on to the dialog after the box has seen them: Escape closes it.
    nameBox.setEscapeAndReturnKeysConsumed (false);
    nameBox.onReturnKey = [this] { if (onChoose != nullptr) onChoose(); };
    nameBox.setExplicitFocusOrder (1);
    addAndMakeVisible (nameBox);
    addAndMakeVisible (nameLabel);
    nameLabel.attachToComponent (&nameBox, true);

    // The up button is created in this call, and getUpButton dereferences it without a test.
    lookAndFeelChanged();
    setFolder (folder);
    // For opening, setFolder empties the name box, so the starting name can go in only after it.
    setFileName (name);
}

FolderBrowser::~FolderBrowser()
{
    // The list's model is this object, so the link is cut before the members are destroyed.
    list.setModel (nullptr);
}

void FolderBrowser::lookAndFeelChanged()
{
    // The look and feel makes the button, so a change of look deletes the old one: a reference
    // taken earlier from getUpButton is dead afterwards.
    upButton.reset (getLookAndFeel().createFileBrowserGoUpButton());
    upButton->setTooltip ("Go up to the folder above");
    upButton->onClick = [this] { setFolder (getFolder().getParentDirectory()); };
    addAndMakeVisible (*upButton);

    pathBox.setColour (juce::ComboBox::backgroundColourId, findColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId));
    pathBox.setColour (juce::ComboBox::textColourId, findColour (juce::FileBrowserComponent::currentPathBoxTextColourId));
    pathBox.setColour (juce::ComboBox::arrowColourId, findColour (juce::FileBrowserComponent::currentPathBoxArrowColourId));
    nameBox.setColour (juce::TextEditor::backgroundColourId, findColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId));
    nameBox.applyColourToAllText (findColour (juce::FileBrowserComponent::filenameBoxTextColourId));

    resized();
    repaint();
}

void FolderBrowser::resized()
{
    constexpr int rowHeight = 22, upWidth = 50;
    auto area = getLocalBounds().reduced (20, 5);
    auto top = area.removeFromTop (rowHeight);
    auto bottom = area.removeFromBottom (rowHeight);

    // In a row 400 pixels wide the path box gets 350, the gap 6 and the up button the last 44.
    pathBox.setBounds (top.removeFromLeft (top.getWidth() - upWidth));
    top.removeFromLeft (6);

    if (upButton != nullptr)
        upButton->setBounds (top);

    bottom.removeFromLeft (20);   // the "file:" label sits left of the box
    nameBox.setBounds (bottom);
    list.setBounds (area.reduced (0, 10));
}

//==============================================================================
void FolderBrowser::setFolder (const juce::File& folder)
{
    // Clearing the selection first keeps a row number of the old folder from selecting whatever
    // entry has that number in the new one.
    list.deselectAllRows();
    listing.setFolder (folder);
    list.updateContent();
    list.setVerticalPosition (0.0);
    list.repaint();
    showPlaces();

    if (! saving)
        setFileName ({});
}

void FolderBrowser::setPatterns (const juce::String& patterns)
{
    // The folder stays the same, so the path box and the name box are left alone.
    list.deselectAllRows();
    listing.setPatterns (patterns);
    list.updateContent();
    list.repaint();
}

void FolderBrowser::setFileName (const juce::String& name)
{
    keptName = name;
    shownName = NativePath::toDisplayText (name);
    nameBox.setText (shownName, false);
}

juce::String FolderBrowser::getFileName() const
{
    const auto text = nameBox.getText();
    // Text equal to what setFileName displayed counts as unedited, so a name with bytes that
    // cannot be shown comes back whole. One changed character makes the typed text the name.
    return text == shownName ? keptName : text;
}

juce::File FolderBrowser::getNamedFile() const
{
    const auto name = getFileName();
    return name.isNotEmpty() ? NativePath::resolve (name, getFolder()) : juce::File();
}

void FolderBrowser::enterFolder (const juce::File& folder)
{
    // Copied first, because setFolder may empty keptName. If "a.jpg" was set for saving and a
    // person typed "sub", keptName is still "a.jpg", and that is what returns to the box.
    const auto name = keptName;
    setFolder (folder);
    setFileName (saving ? name : juce::String());
}

void FolderBrowser::focusNameBox()
{
    // A component must be on screen to take the keyboard. The explicit selectAll also covers a box
    // that already had it.
    if (nameBox.isShowing())
    {
        nameBox.grabKeyboardFocus();
        nameBox.selectAll();
    }
}

//==============================================================================
void FolderBrowser::showPlaces()
{
    // For the folder /a/b and the home /home/u the box offers /a/b, /a and /, then a line and
    // /home/u.
    places = listing.getPlaces (NativePath::getHomeFolder());
    pathBox.clear (juce::dontSendNotification);

    for (int i = 0; i < places.size(); ++i)
    {
        // The home folder, when it is not above the folder shown, comes after a line.
        if (i > 0 && places[i] != places[i - 1].getParentDirectory())
            pathBox.addSeparator();

        // Ids start at 1 because a combo box uses 0 for no selection; pathChosen takes the 1 off
        // again.
        pathBox.addItem (NativePath::toDisplayText (places[i].getFullPathName()), i + 1);
    }

    // Place 0 is the folder shown. No notification is sent, as it would run pathChosen for a
    // change nobody made.
    pathBox.setSelectedId (1, juce::dontSendNotification);
}

void FolderBrowser::pathChosen()
{
    // Typed text that matches no item gives id 0, so id - 1 is -1 and the typed path is tried
    // below. Id 3 stands for places[2].
    const auto id = pathBox.getSelectedId();

    if (juce::isPositiveAndBelow (id - 1, places.size()))
    {
        // Picking the folder already shown must not reread it, which for opening would empty the
        // name box.
        if (places[id - 1] != getFolder())
            setFolder (places[id - 1]);

        return;
    }

    // A path typed into the box: taken as typed, from the folder shown.
    const auto typed = pathBox.getText().trim();
    const auto folder = typed.isNotEmpty() ? NativePath::resolve (typed, getFolder()) : juce::File();

    if (folder != juce::File() && NativePath::isFolder (folder))
        setFolder (folder);
    else
        showPlaces();
}

//==============================================================================
int FolderBrowser::getNumRows()
{
    return (int) listing.getEntries().size();
}

void FolderBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    const auto& entry = listing.getEntries()[(size_t) row];

    if (selected)
        g.fillAll (findColour (juce::DirectoryContentsDisplayComponent::highlightColourId));

    constexpr int iconWidth = 32;
    auto& lf = getLookAndFeel();

    if (auto* icon = entry.isFolder ? lf.getDefaultFolderImage() : lf.getDefaultDocumentFileImage())
        icon->drawWithin (g, juce::Rectangle<float> (2.0f, 2.0f, iconWidth - 4.0f, (float) height - 4.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    g.setColour (findColour (selected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                                      : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont ((float) height * 0.7f);

    // A wide list gives a file's size and date columns of their own.
    const bool details = width > 450 && ! entry.isFolder;
    // At a width of 500 the name ends at 350, the size is right-aligned to 392 and the date runs
    // from 400 to 492.
    const int sizeX = juce::roundToInt ((float) width * 0.7f);
    const int dateX = juce::roundToInt ((float) width * 0.8f);

    g.drawFittedText (entry.shownName, iconWidth, 0, (details ? sizeX : width - 4) - iconWidth, height,
                      juce::Justification::centredLeft, 1);

    if (details)
    {
        g.setFont ((float) height * 0.5f);
        g.setColour (juce::Colours::darkgrey);
        g.drawFittedText (juce::File::descriptionOfSizeInBytes (entry.size), sizeX, 0, dateX - sizeX - 8, height,
                          juce::Justification::centredRight, 1);
        g.drawFittedText (entry.modified.formatted ("%d %b '%y %H:%M"), dateX, 0, width - 8 - dateX, height,
                          juce::Justification::centredRight, 1);
    }
}

void FolderBrowser::selectedRowsChanged (int lastRowSelected)
{
    // Clearing the selection reports row -1, which ends here and leaves the name box as it was.
    if (! juce::isPositiveAndBelow (lastRowSelected, getNumRows()))
        return;

    const auto& entry = listing.getEntries()[(size_t) lastRowSelected];

    if (! entry.isFolder)
        setFileName (entry.file.getFileName());
}

void FolderBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    openRow (row);
}

void FolderBrowser::returnKeyPressed (int lastRowSelected)
{
    openRow (lastRowSelected);
}

void FolderBrowser::openRow (int row)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return;

    // A copy, because setFolder clears the vector that holds the entry and would leave a reference
    // dangling.
    const auto entry = listing.getEntries()[(size_t) row];

    if (entry.isFolder)
    {
        setFolder (entry.file);
        return;
    }

    setFileName (entry.file.getFileName());

    if (onChoose != nullptr)
        onChoose();
}
