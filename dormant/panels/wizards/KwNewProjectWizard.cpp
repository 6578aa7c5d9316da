/*
 * Builds and runs the window that starts a new project: tips to page through, a background choice,
 * a project size and the buttons that create or open a project. buildPanel restores the last
 * choices from the panel settings and creates the children, so it has to run before events are
 * handled. Nearly every action then arrives in controlChanged, which picks its branch by the
 * sender's component name, updates the shared choices and ends in handleTail to refresh and save.
 * Creating a project, by button, chosen picture or dropped file, goes through the
 * "projectWizardDoneButton" branch, which hands the choices to the owner and closes. closeWizard
 * deletes the object, so nothing may touch it afterwards.
 */
#include "dormant/panels/wizards/KwNewProjectWizard.h"

#include "dormant/panels/colour/KwColorButtons.h"
#include "dormant/panels/wizards/KwDormantPanelHost.h"
#include "dormant/panels/wizards/KwNewProjectItems.h"
#include "dormant/panels/wizards/WizardPictures.h"
#include "imaging/assetpack/AssetPack.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "panels/GenericImageList.h"
#include "platform/NativePath.h"
#include "widgets/KwBoundsExpression.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwLabelSlider.h"
#include "widgets/KwRoundedComponent.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    const char* const keyBackgroundMode = "newProjectWizardBackgroundMode";
    const char* const keySizeMode = "newProjectWizardCurrentSelectedSizeMode";
    const char* const keyCustomWidth = "newProjectWizardCustomWidth";
    const char* const keyCustomHeight = "newProjectWizardCustomHeight";
    const char* const keyRed = "newProjectWizardImageColor.red";
    const char* const keyGreen = "newProjectWizardImageColor.green";
    const char* const keyBlue = "newProjectWizardImageColor.blue";
    const char* const keyTexture = "newProjectWizardTextureImage";

    // Indexed by size mode: 0 square, 1 tall, 2 wide, 3 custom. The order has to match presetSize
    // and the captions and places in buildPanel.
    const char* const tileNames[4] { "squareImageSizeButton", "tallImageSizeButton", "wideImageSizeButton",
                                     "customImageSizeButton" };

    // Gives nullptr when there is no host, so callers check the result; reads then use their
    // fallbacks and writes are dropped.
    juce::PropertySet* settingsFile()
    {
        auto* host = KwDormantPanelHost::host();
        return host != nullptr ? host->getPanelSettings() : nullptr;
    }

    std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, float height,
                                            juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (juce::Font (height, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
        label->setJustificationType (justification);
        label->setInterceptsMouseClicks (false, false);
        return label;
    }

    juce::Image dotPicture (bool selected)
    {
        // Falls back to the picture from WizardPictures when the interface image is not available.
        auto image = getInterfaceImage (selected ? "swipe_dot_active" : "swipe_dot_normal");
        return image.isValid() ? image : WizardPictures::pageDot (selected);
    }
}

KwNewProjectWizard::KwNewProjectWizard (KwNewProjectWizardCallback* o, std::vector<juce::Image> pictures,
                                        juce::StringArray captions, const juce::String& url)
    : KwComponent ("KwNewProjectWizard"), owner (o), tipPictures (std::move (pictures)),
      tipCaptions (std::move (captions)), moreInfoUrl (url)
{
}

KwNewProjectWizard::~KwNewProjectWizard()
{
    // After closeWizard the canvas and button pointers are already null and these steps do
    // nothing. They matter when the wizard is deleted directly: the canvas would otherwise keep a
    // pointer to a dead listener.
    if (canvas != nullptr)
        canvas->removeMouseListener (this);
    for (auto* b : { rightButton, leftButton, doneButton, urlButton, openProjectButton })
        if (b != nullptr)
            b->removeListener (this);
    deleteOwnedChildren();
    stopTimer (doneTimerId);
    forgetChildren();
}

void KwNewProjectWizard::resetState()
{
    // buildPanel soon replaces these defaults with the stored choices; the tip picked below is
    // what stays.
    backgroundMode = 1;
    sizeMode = 2;
    projectWidth = 4000;
    projectHeight = 2500;
    backgroundColour = 0xffffffff;
    textureName = "sketch00";

    auto& random = juce::Random::getSystemRandom();
    random.nextDouble();
    // Picks the opening tip at random. Keeping r below 1 keeps the index below n: with 5 tips, r =
    // 0.62 gives 3.1, so tip 3. With no tips the limits collapse to 0.
    const double r = juce::jmin (random.nextDouble(), 0.9999999);
    const int n = (int) tipPictures.size();
    currentTip = juce::jlimit (0, juce::jmax (0, n - 1), (int) (n * r));
    forgetChildren();
}

// Only clears the pointers and deletes nothing, so on closing it has to follow
// deleteOwnedChildren. canvas is left alone because it is not a child.
void KwNewProjectWizard::forgetChildren()
{
    container = startStrip = customSizePanel = nullptr;
    captionLabel = nullptr;
    backgroundControl = nullptr;
    pictureComponent = nullptr;
    colourPicker = nullptr;
    imageList = nullptr;
    for (auto*& tile : sizeTiles)
        tile = nullptr;
    widthItem = heightItem = nullptr;
    rightButton = leftButton = doneButton = urlButton = openProjectButton = nullptr;
    tipDots.clear();
}

// Returns false for any mode other than 0 to 2 and then leaves width and height untouched, so a
// caller can go on with a custom size.
bool KwNewProjectWizard::presetSize (int mode, int& width, int& height) noexcept
{
    switch (mode)
    {
        case 0: width = 3000; height = 3000; return true;
        case 1: width = 2376; height = 3360; return true;
        case 2: width = 3360; height = 2376; return true;
        default: return false;
    }
}

// Reads an optional sign and the digits up to the first other character: "12a" gives 12, "-5"
// gives -5, and "+-3" gives 0 because only one sign is taken. Empty text gives 0 as well, which
// the create step turns down.
int KwNewProjectWizard::parseNumber (const juce::String& text) noexcept
{
    auto t = text.trimStart();
    bool negative = false;
    if (t.startsWithChar ('+') || t.startsWithChar ('-'))
    {
        negative = t.startsWithChar ('-');
        t = t.substring (1);
    }
    juce::int64 value = 0;
    for (auto c : t)
    {
        if (c < '0' || c > '9')
            break;
        // Capped at the largest int after each digit. The 64-bit value leaves room for the next
        // multiplication by ten, and the negated cap still fits an int.
        value = juce::jmin<juce::int64> (value * 10 + (c - '0'), std::numeric_limits<int>::max());
    }
    return (int) (negative ? -value : value);
}

// The name is more than a label: controlChanged compares it to decide which way to page.
juce::Button* KwNewProjectWizard::makeArrowButton (const juce::String& name, const juce::String& normalName,
                                                   const juce::String& overName, const juce::String& expression)
{
    auto button = std::make_unique<KwImageButton> (name);
    const auto normal = getInterfaceImage (normalName);
    const auto over = getInterfaceImage (overName);
    button->setImages (false, true, true, normal, 1.0f, {}, over, 0.8f, {}, over, 1.0f, {});
    auto* added = addOwnedChild (std::move (button));
    added->setSize (41, 30);
    setBoundsExpression (*added, expression);
    added->addListener (this);
    return added;
}

void KwNewProjectWizard::buildPanel()
{
    resetState();
    // Listening to the canvas lets mouseUp close the wizard when the user clicks beside it.
    // Without a controller or canvas the pointer stays null and that way of closing is off.
    if (auto* controller = KwWorkspaceController::getInstance())
        if ((canvas = controller->getCanvasComponent()) != nullptr)
            canvas->addMouseListener (this, false);

    KwRoundedComponent::Options options;
    options.topBand = false;
    options.bubbleStyle = false;
    options.dropShadow = true;
    options.bottomStrip = true;
    container = addOwnedChild (std::make_unique<KwRoundedComponent> ("projectWizardContainer", options));
    // Takes the window's size as it is now, with no bounds expression, so the wizard needs its
    // bounds before buildPanel runs.
    container->setBounds (0, 0, getWidth(), getHeight());

    auto* settings = settingsFile();
    const auto readInt = [settings] (const char* key, int fallback)
    {
        return settings != nullptr ? settings->getIntValue (key, fallback) : fallback;
    };
    backgroundMode = readInt (keyBackgroundMode, 1);
    sizeMode = readInt (keySizeMode, 2);
    // A preset mode sets its own size and ignores the stored numbers. Any other mode reads them,
    // with 2000 x 2000 if none are stored.
    if (! presetSize (sizeMode, projectWidth, projectHeight))
    {
        projectWidth = readInt (keyCustomWidth, 2000);
        projectHeight = readInt (keyCustomHeight, 2000);
    }
    const auto channel = [&readInt] (const char* key) { return (std::uint32_t) (readInt (key, 255) & 0xff); };
    // Packs the colour with 0xff in the lowest byte, then red, green and blue upwards. Red 81,
    // green 196, blue 212 becomes 0xD4C451FF. handleTail unpacks with the same shifts, so both
    // places must change together. The mask in channel stops an out-of-range stored value from
    // spilling into its neighbour.
    backgroundColour = 0xffu | (channel (keyRed) << 8) | (channel (keyGreen) << 16) | (channel (keyBlue) << 24);
    textureName = settings != nullptr ? settings->getValue (keyTexture, "sketch01") : juce::String ("sketch01");

    const auto centred = juce::Justification::centred;
    const auto left = juce::Justification::centredLeft;

    setBoundsExpression (*addOwnedChild (makeLabel ("projectWizardMainLabel", "Welcome To Velk Studio", 30.0f, centred)),
                         "(parent.width / 2) - (300 / 2), 35, left + 300, top + 40");

    // This component and "tipsPaintContainer" leave their drawing to the wizard: paintComponent
    // recognises them by name.
    auto* bar = container->addOwnedChild (std::make_unique<KwPaintComponent> ("underScoreSeperatorComponent", *this));
    setBoundsExpression (*bar, "60, 80, parent.width - 60, top + 10");

    KwRoundedComponent::Options tipOptions;
    tipOptions.bubbleStyle = true;
    auto* tipsContainer = container->addOwnedChild (std::make_unique<KwRoundedComponent> ("tipsContainer", tipOptions));
    setBoundsExpression (*tipsContainer, "55, 100, left + 400, top + 300");
    auto* tipsPaint = tipsContainer->addOwnedChild (std::make_unique<KwPaintComponent> ("tipsPaintContainer", *this));
    setBoundsExpression (*tipsPaint, "3, 3, parent.width - 3, parent.height - 3");

    // There may be fewer captions than pictures; a tip without one shows an empty text.
    auto caption = makeLabel ("tipsCaptionLabel", juce::isPositiveAndBelow (currentTip, tipCaptions.size()) ? tipCaptions[currentTip] : juce::String(),
                              14.0f, juce::Justification::topLeft);
    // Keeps the caption at its full width instead of letting the label squeeze the letters to fit.
    caption->setMinimumHorizontalScale (1.0f);
    captionLabel = addOwnedChild (std::move (caption));
    setBoundsExpression (*captionLabel, "72, 405, left + 350, top + 80");

    setBoundsExpression (*addOwnedChild (makeLabel ("createProjectLabel", "Create a New Project", 20.0f, centred)),
                         "468, 100, left + 190, top + 23");

    const auto addBadge = [] (KwComponent& parent, int number, juce::Rectangle<int> bounds)
    {
        auto badge = std::make_unique<KwImageComponent> ("");
        badge->setImage (WizardPictures::stepBadge (number), juce::RectanglePlacement::stretchToFit);
        badge->setInterceptsMouseClicks (false, false);
        parent.addOwnedChild (std::move (badge))->setBounds (bounds);
    };
    addBadge (*this, 1, { 468, 150, 41, 41 });

    // The control works directly on backgroundMode through this pointer, so controlChanged finds
    // the new mode already in place. The colour picker below shares backgroundColour in the same
    // way. The segments' order gives the values: 0 Image, 1 Color, 2 Paper.
    auto segments = std::make_unique<KwLabelSegmentController> ("backgroundImageSegmentControl", "Choose a Background Style",
                                                                &backgroundMode, false);
    backgroundControl = addOwnedChild (std::move (segments));
    backgroundControl->setBounds (521, 140, 225, 53);
    backgroundControl->addSegments ("Image", 1);
    backgroundControl->addSegments ("Color", 1);
    backgroundControl->addSegments ("Paper", 1);
    backgroundControl->setSegmentTooltip ({});
    backgroundControl->changeReceiver = this;
    backgroundControl->buildButtons();
    backgroundControl->update();
    backgroundControl->getCaptionLabel().setFont (juce::Font (14.0f, juce::Font::plain));
    backgroundControl->getCaptionLabel().setTopLeftPosition (0, -4);

    // The picture, colour and paper pickers share this one place and all start hidden;
    // showBackgroundControl then shows the one that belongs to the mode.
    const juce::String pickerPlace ("757, 145, left + 53, top + 53");
    auto picture = createPictureComponent();
    picture->setName ("customImageComponent");
    picture->addListener (this);
    pictureComponent = addOwnedChild (std::move (picture), false);
    setBoundsExpression (*pictureComponent, pickerPlace);
    pictureComponent->getCaptionLabel().setVisible (false);
    setBoundsExpression (pictureComponent->getPictureButton(), "0, 0, left + parent.width, top + parent.height");

    auto picker = std::make_unique<KwColorPickerStandAlone> ("backgroundColorPicker", "", &backgroundColour);
    picker->listener = this;
    colourPicker = addOwnedChild (std::move (picker), false);
    setBoundsExpression (*colourPicker, pickerPlace);
    colourPicker->update();

    // The papers open in a titled call-out of 360 x 350 pointing at the opener.
    auto list = std::make_unique<GenericImageList> (true, "473, 115, left + 360, top + 350");
    list->setName ("imageList");
    list->title = "Background";
    list->setSource ("Thumbnail_ScrapbookPapers", {});
    list->thumbnailSize = 65;
    list->columns = 4;
    list->showNumbers = false;
    list->hasOpener = true;
    list->owner = this;
    list->setSize (50, 50);
    imageList = addOwnedChild (std::move (list), false);
    setBoundsExpression (*imageList, pickerPlace);
    imageList->refresh();
    // Makes the list agree with the stored paper before it is first shown.
    imageList->selectImageNamed (textureName);

    addBadge (*this, 2, { 468, 250, 41, 41 });
    setBoundsExpression (*addOwnedChild (makeLabel ("projectSizeLabel", "Choose Project Size (or Drag Image Here)", 14.0f, left)),
                         "518, 220, left + 290, top + 23");

    const char* const tileCaptions[4] { "Square", "Tall", "Wide", "Custom" };
    const char* const tilePlaces[4] { "528, 250, left + 55, top + 55", "593, 245, left + 55, top + 75",
                                      "658, 250, left + 75, top + 55", "745, 250, left + 65, top + 60" };
    for (int i = 0; i < 4; ++i)
    {
        sizeTiles[i] = addOwnedChild (std::make_unique<KwNewProjectImageSizeButton> (tileCaptions[i], this));
        sizeTiles[i]->setName (tileNames[i]);
        setBoundsExpression (*sizeTiles[i], tilePlaces[i]);
        // The loop index doubles as the size mode, so the stored mode marks its own tile.
        // setSelected does not call back, so nothing is saved while building.
        sizeTiles[i]->setSelected (sizeMode == i, true);
    }

    startStrip = addOwnedChild (std::make_unique<KwComponent>());
    startStrip->setInterceptsMouseClicks (false, true);
    // In custom mode the strip sits 60 lower, at 403 instead of 343, to leave room for the width
    // and height row, which ends at 391. controlChanged moves it between the same two positions.
    setBoundsExpression (*startStrip, sizeMode == 3 ? "462, 403, parent.width, top + 45" : "462, 343, parent.width, top + 45");
    addBadge (*startStrip, 3, { 5, 3, 41, 41 });
    setBoundsExpression (*startStrip->addOwnedChild (makeLabel ("startNewProjectLabel", "Click the New Project button to start ... ",
                                                                14.0f, left)),
                         "55, 10, left + 290, top + 23");

    customSizePanel = addOwnedChild (std::make_unique<KwComponent>(), sizeMode == 3);
    // The panel covers the whole window and lies above the controls added before it. Letting
    // clicks on its empty area pass through keeps the tiles and pickers underneath usable, while
    // its own number items still get theirs.
    customSizePanel->setInterceptsMouseClicks (false, true);
    setBoundsExpression (*customSizePanel, "0, 0, left + parent.width, top + parent.height");
    setBoundsExpression (*customSizePanel->addOwnedChild (makeLabel ("customSizeLabel", "Image Size", 12.0f, left)),
                         "518, 340, left + 190, top + 23");
    setBoundsExpression (*customSizePanel->addOwnedChild (makeLabel ("widthLabel", "Width : ", 12.0f, left)),
                         "528, 370, left + 190, top + 23");
    const auto addNumberItem = [this] (const char* name, int value, const char* place)
    {
        auto* item = customSizePanel->addOwnedChild (std::make_unique<KwNewProjectTextBoxItem> (juce::String (value), this));
        item->setName (name);
        // Gives the item access to ignoreNextFocusLoss, which it checks and clears when its editor
        // loses focus.
        item->wizard = this;
        setBoundsExpression (*item, place);
        item->buildItem();
        return item;
    };
    widthItem = addNumberItem ("widthTextEditor", projectWidth, "573, 371, left + 90, top + 20");
    setBoundsExpression (*customSizePanel->addOwnedChild (makeLabel ("heightLabel", "Height : ", 12.0f, left)),
                         "668, 370, left + 190, top + 23");
    heightItem = addNumberItem ("heightTextEditor", projectHeight, "718, 371, left + 90, top + 20");

    const int n = (int) tipPictures.size();
    // Dots are 9 wide and start 19 apart, so the row needs 19 * (n - 1) + 9 = 19 * n - 10. Five
    // dots take 85: the last starts at 76 and ends at 85.
    const juce::String holderWidth (19 * n - 10);
    auto* holder = addOwnedChild (std::make_unique<KwComponent> ("wizardPageHolderComp"));
    setBoundsExpression (*holder, "(parent.width / 2) - (" + holderWidth + " / 2) - 180, parent.height - 65, left + "
                                      + holderWidth + ", top + 35");
    for (int i = 0; i < n; ++i)
    {
        auto dot = std::make_unique<KwImageComponent> ("PageButton" + juce::String (i));
        dot->setImage (dotPicture (i == currentTip), juce::RectanglePlacement::stretchToFit);
        auto* added = holder->addOwnedChild (std::move (dot));
        setBoundsExpression (*added, juce::String (19 * i) + ", (parent.height / 2) - (9/2) - 2, left + 9, top + 9");
        tipDots.push_back (added);
    }

    rightButton = makeArrowButton ("rightButton", "tool_arrowR", "tool_arrowR-hover", "390, parent.height - 65, left + 41, top + 30");
    leftButton = makeArrowButton ("leftButton", "tool_arrowL", "tool_arrowL-hover", "60, parent.height - 65, left + 41, top + 30");

    const auto addCaptionButton = [this] (const char* name, const char* text, bool active, const char* place)
    {
        auto* button = addOwnedChild (std::make_unique<KwThreeImageButton> (name, text, active));
        setBoundsExpression (*button, place);
        button->addListener (this);
        return button;
    };
    doneButton = addCaptionButton ("projectWizardDoneButton", "New Project", true,
                                   "parent.width - 150, parent.height - 63, left + 90, top + 25");
    urlButton = addCaptionButton ("urlButton", "More Info...", false, "parent.width - 400, parent.height - 63, left + 90, top + 25");
    openProjectButton = addCaptionButton ("openProjectButton", "Open Project", false,
                                          "parent.width - 253, parent.height - 63, left + 90, top + 25");

    showBackgroundControl();

    // Sets the arrows for the opening tip; later changes go through handleTail. With a single tip
    // only the left arrow is disabled here, and a click on the right one is turned away by the
    // range check in controlChanged.
    if (currentTip == 0)
        leftButton->setEnabled (false);
    else if (currentTip == n - 1)
        rightButton->setEnabled (false);
}

std::unique_ptr<KwCustomImageComponent> KwNewProjectWizard::createPictureComponent()
{
    return std::make_unique<KwCustomImageComponent> ("customImageComponent", "");
}

// Shows exactly one picker; any mode other than 1 or 2 counts as Image. All three pickers must
// exist, as they are used without a null check.
void KwNewProjectWizard::showBackgroundControl()
{
    colourPicker->setVisible (backgroundMode == 1);
    imageList->setVisible (backgroundMode == 2);
    pictureComponent->setVisible (backgroundMode != 1 && backgroundMode != 2);
}

void KwNewProjectWizard::closeWizard()
{
    if (canvas != nullptr)
        canvas->removeMouseListener (this);
    canvas = nullptr;
    // The owner is told while the wizard and its children are still whole, so it can read from
    // them and drop its pointer. It must not delete the wizard in this call, because the steps
    // below still use it.
    if (owner != nullptr)
        owner->newProjectWizardClosed (this);
    for (auto* b : { rightButton, leftButton, doneButton, urlButton, openProjectButton })
        if (b != nullptr)
            b->removeListener (this);
    deleteOwnedChildren();
    setVisible (false);
    forgetChildren();
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    // The wizard therefore has to be created with new, and a caller has to return without touching
    // a member.
    delete this;
}

void KwNewProjectWizard::mouseUp (const juce::MouseEvent& e)
{
    // Clicks on the wizard's own parts have a different eventComponent and are ignored. The
    // position is relative to the canvas, so a press on it that is released outside its bounds
    // does not close the wizard either.
    if (canvas != nullptr && e.eventComponent == canvas && canvas->getName() == "GenericAppDocument"
        && canvas->getLocalBounds().contains (e.getPosition()))
        closeWizard();
}

// Changes only the settings object; handleTail later asks the host to save it.
void KwNewProjectWizard::storeInt (const char* key, int value)
{
    if (auto* settings = settingsFile())
        settings->setValue (key, value);
}

// Clears every tile before marking one, which also makes the previous choice clickable again. An
// index outside 0 to 3 leaves none selected.
void KwNewProjectWizard::selectSizeTile (int index)
{
    for (auto* tile : sizeTiles)
        if (tile != nullptr)
            tile->setSelected (false, true);
    if (juce::isPositiveAndBelow (index, 4) && sizeTiles[index] != nullptr)
        sizeTiles[index]->setSelected (true, true);
}

void KwNewProjectWizard::moveStartStrip (int y)
{
    if (startStrip != nullptr)
        animator.animateComponent (startStrip, { startStrip->getX(), y, getWidth(), 45 }, 1.0f, 300, false, 0.5, 0.5, 0);
}

// Branches that fall out of the chain end in handleTail. Those that return early either changed
// nothing that needs saving or, after creating a project, no longer have a wizard to refresh.
void KwNewProjectWizard::controlChanged (juce::Component* sender)
{
    if (sender == nullptr)
        return;
    const auto s = sender->getName();
    const int n = (int) tipPictures.size();
    currentTip = juce::jlimit (0, juce::jmax (0, n - 1), currentTip);

    if (s == "rightButton" || s == "leftButton")
    {
        const int step = s == "rightButton" ? 1 : -1;
        const int next = currentTip + step;
        // Stops at both ends without wrapping: with 5 tips, right on tip 4 would give 5 and is
        // ignored.
        if (n == 0 || next < 0 || next > n - 1)
            return;
        currentTip = next;
        if (captionLabel != nullptr)
            captionLabel->setText (tipCaptions[currentTip], juce::dontSendNotification);
    }
    else if (s == "openProjectButton")
    {
        if (owner != nullptr)
            owner->openProjectRequested (this);
        // Returns without using any member after the owner's callback.
        return;
    }
    else if (s == "urlButton")
    {
        if (auto* host = KwDormantPanelHost::host())
            host->openWebAddress (moreInfoUrl);
        return;
    }
    else if (s == tileNames[0] || s == tileNames[1] || s == tileNames[2])
    {
        const int m = s == tileNames[0] ? 0 : s == tileNames[1] ? 1 : 2;
        // Set before the custom panel fades out, since hiding an open number editor takes its
        // focus. Without the flag that focus loss would report the typed number, and the branch
        // for the number items would switch the size back to Custom.
        ignoreNextFocusLoss = true;
        selectSizeTile (m);
        sizeMode = m;
        storeInt (keySizeMode, m);
        presetSize (m, projectWidth, projectHeight);
        // The preset's numbers are stored as the custom size too, so Custom starts from the last
        // preset: after Square it offers 3000 x 3000, also when the wizard is opened again.
        storeInt (keyCustomWidth, projectWidth);
        storeInt (keyCustomHeight, projectHeight);
        if (customSizePanel != nullptr)
            animator.fadeOut (customSizePanel, 400);
        moveStartStrip (343);
    }
    else if (s == tileNames[3])
    {
        // Leaves projectWidth and projectHeight as they are and only shows them: coming from Wide,
        // the items read 3360 and 2376.
        selectSizeTile (3);
        sizeMode = 3;
        storeInt (keySizeMode, 3);
        if (customSizePanel != nullptr)
            animator.fadeIn (customSizePanel, 400);
        if (widthItem != nullptr)
            widthItem->getLabel()->setText (juce::String (projectWidth), juce::dontSendNotification);
        if (heightItem != nullptr)
            heightItem->getLabel()->setText (juce::String (projectHeight), juce::dontSendNotification);
        moveStartStrip (403);
    }
    else if (s == "widthTextEditor" || s == "heightTextEditor")
    {
        // Both items are read whichever one changed, so the pair stays in step with what is on
        // screen.
        if (widthItem != nullptr)
            projectWidth = parseNumber (widthItem->getLabel()->getText());
        if (heightItem != nullptr)
            projectHeight = parseNumber (heightItem->getLabel()->getText());
        storeInt (keyCustomWidth, projectWidth);
        storeInt (keyCustomHeight, projectHeight);
        // Acting as if the Custom tile had been clicked puts the parsed numbers back into the
        // labels, so a typed "12+" is shown as 12.
        if (sizeTiles[3] != nullptr)
            controlChanged (sizeTiles[3]);
    }
    else if (s == "backgroundImageSegmentControl")
    {
        colourPicker->setVisible (false);
        imageList->setVisible (false);
        pictureComponent->setVisible (false);
        // Image mode returns before it is stored, so the wizard reopens with the last stored Color
        // or Paper mode. With no picture yet the file chooser opens; cancelling it leads through
        // chooserCancelled back to Color.
        if (backgroundMode == 0)
        {
            pictureComponent->setVisible (true);
            if (! pictureComponent->holdsPicture())
                pictureComponent->chooseFile();
            return;
        }
        storeInt (keyBackgroundMode, backgroundMode);
        showBackgroundControl();
    }
    else if (s == "projectWizardDoneButton")
    {
        // A canvas needs at least one pixel each way: a typed 0 or negative size keeps the wizard open.
        if (projectWidth < 1 || projectHeight < 1)
        {
            setVisible (true);   // a chosen picture hid the wizard: it stays on screen to be corrected
            return;
        }
        // The owner takes over the settings object and has to delete it; it is deleted here only
        // when there is no owner. imagePath is passed along whatever the mode, so backgroundMode
        // tells which background counts.
        auto* settings = new KwNewProjectSettings();
        settings->width = projectWidth;
        settings->height = projectHeight;
        settings->backgroundMode = backgroundMode;
        settings->backgroundColour = backgroundColour;
        settings->textureName = textureName;
        settings->imagePath = imagePath;
        if (owner != nullptr)
            owner->createNewProject (settings);
        else
            delete settings;
        // Deletes this object, so the return must follow at once and handleTail must not run.
        closeWizard();
        return;
    }

    handleTail();
}

// Brings the window and the stored settings into line with the current choices. It is the common
// end of most changes and can run twice for one action, as when a typed number also triggers the
// Custom tile.
void KwNewProjectWizard::handleTail()
{
    const int n = (int) tipPictures.size();
    if (leftButton != nullptr)
        leftButton->setEnabled (currentTip > 0);
    // With no tips n - 1 is -1, so both arrows are disabled.
    if (rightButton != nullptr)
        rightButton->setEnabled (currentTip < n - 1);
    // The tip picture is painted in paintComponent from currentTip, so turning a page shows only
    // after a repaint.
    repaint();

    if (auto* settings = settingsFile())
    {
        settings->setValue (keyRed, (int) ((backgroundColour >> 8) & 0xff));
        settings->setValue (keyGreen, (int) ((backgroundColour >> 16) & 0xff));
        settings->setValue (keyBlue, (int) ((backgroundColour >> 24) & 0xff));
        settings->setValue (keyTexture, textureName);
    }
    if (auto* host = KwDormantPanelHost::host())
        host->savePanelSettings();

    for (size_t i = 0; i < tipDots.size(); ++i)
        tipDots[i]->setImage (dotPicture ((int) i == currentTip), juce::RectanglePlacement::stretchToFit);
}

void KwNewProjectWizard::imageListItemSelected (GenericImageList*, int index)
{
    // The list shows "Thumbnail_ScrapbookPapers" while the name is taken from "ScrapbookPapers" by
    // the same index, so both sets must hold the same papers in the same order.
    const auto names = listAssetPackEntries ("ScrapbookPapers", false);
    if (juce::isPositiveAndBelow (index, names.size()))
        textureName = names[index];
    handleTail();
}

void KwNewProjectWizard::pictureChanged (const KwRef<KwImageRgbaBytes>& picture, const juce::String& path)
{
    if (picture == nullptr)
        return;
    backgroundMode = 0;
    imagePath = path;
    setVisible (false);
    // Creating the project deletes the wizard together with the picture component that is making
    // this call. The timer puts that off until the call has returned.
    startTimer (doneTimerId, 0);
}

void KwNewProjectWizard::chooserCancelled()
{
    // Cancelling while a picture is already held keeps it and stays in Image mode.
    if (pictureComponent != nullptr && pictureComponent->holdsPicture())
        return;
    closeClicked();
}

void KwNewProjectWizard::closeClicked()
{
    backgroundMode = 1;
    if (backgroundControl != nullptr)
    {
        // The mode, the marked segment and the visible picker have to agree. The call below stores
        // mode 1 and swaps the pickers.
        backgroundControl->selectSegment (1);
        controlChanged (backgroundControl);
    }
}

bool KwNewProjectWizard::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One picture among the files is enough; filesDropped later takes the first one by the same
    // test.
    for (const auto& f : files)
        if (KwCustomImageComponent::hasPictureName (NativePath::fromFrameworkText (f)))
            return true;
    return false;
}

void KwNewProjectWizard::filesDropped (const juce::StringArray& files, int, int)
{
    // The first file that passes the drag test: a text file dropped with a picture is skipped.
    juce::String path;
    for (const auto& f : files)
        if (const auto name = NativePath::fromFrameworkText (f); KwCustomImageComponent::hasPictureName (name))
        {
            path = name;
            break;
        }
    if (path.isEmpty())
        return;
    backgroundMode = 0;
    imagePath = path;
    // A drop creates the project straight away in the size currently chosen. The wizard is
    // normally deleted by this call, so it has to stay the last step.
    if (doneButton != nullptr)
        controlChanged (doneButton);
}

void KwNewProjectWizard::timerCallback (int timerId)
{
    if (timerId != doneTimerId)
        return;
    // Stopped first so that it fires once, and because controlChanged may delete the wizard.
    stopTimer (doneTimerId);
    if (doneButton != nullptr)
        controlChanged (doneButton);
}

// Draws for the two helper components, whose names have to match those given in buildPanel; any
// other name draws nothing.
void KwNewProjectWizard::paintComponent (juce::Component& component, juce::Graphics& g)
{
    if (component.getName() == "underScoreSeperatorComponent")
    {
        g.setOpacity (1.0f);
        g.setColour (juce::Colour::greyLevel (0.83f));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) getWidth(), (float) component.getHeight(), 3.0f);
    }
    else if (component.getName() == "tipsPaintContainer")
    {
        // With no tips or an invalid picture the tip area is simply left empty.
        if (juce::isPositiveAndBelow (currentTip, (int) tipPictures.size()) && tipPictures[(size_t) currentTip].isValid())
            g.drawImage (tipPictures[(size_t) currentTip], component.getLocalBounds().toFloat(),
                         juce::RectanglePlacement::stretchToFit);
    }
}
