/*
 * Draws a caption into a bubble picture and lets a panel change its text, font, colour and
 * alignment. The setters store a value and call renderBubble, which starts again from the base
 * class's plain picture and keeps the result in renderedImage; getImage prefers that result. The
 * panel's content owns the controls, while the item keeps plain pointers that may be null, so its
 * state can change with or without a panel. syncControls copies the stored state into whichever
 * controls exist. The font is held as a position in the installed list, so it is checked against
 * that list before use.
 */
#include "dormant/tools/placement/KwBubbleItem.h"

#include "dormant/tools/widgets/InstalledFonts.h"
#include "dormant/tools/widgets/KwBubbleLookAndFeel.h"
#include "dormant/tools/widgets/KwComboBox.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/formats/JuceImageConversion.h"
#include "layers/LayerCallback.h"
#include "widgets/KwComponent.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwPanelComponent.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/SegmentController.h"

#include <cstdint>
#include <iterator>
#include <vector>

namespace
{
    // captionFor multiplies by 8, the number of entries here; the two have to change together.
    const char* const captions[] = { "Aha!", "Yes!", "Huh?", "Hey", "Hi", "Whats Up?", "Cool Beans", "Sup?" };

    /** A click-through picture over a control, owned by the panel's content. */
    void addImageOver (KwComponent& content, const juce::Component& control, const juce::String& name, juce::Rectangle<int> bounds)
    {
        auto image = std::make_unique<KwImageComponent> (juce::String());
        image->setImage (getInterfaceImage (name), juce::RectanglePlacement::centred);
        image->setInterceptsMouseClicks (false, false);
        // The bounds are relative to the control, so the control must have its position already.
        // The date picture at (17, 2) over a button at (134, 201) ends up at (151, 203).
        image->setBounds (bounds + control.getPosition());
        content.addOwnedChild (std::move (image));
    }
}

const juce::StringArray& KwBubbleItem::getFonts()
{
    return InstalledFonts::getTypefaceNames();
}

juce::Font KwBubbleItem::fontAt (int index, float height)
{
    const auto& fonts = getFonts();

    // An index outside the list, such as any index when no fonts are installed, gives the default
    // typeface at the wanted height.
    if (! juce::isPositiveAndBelow (index, fonts.size()))
        return juce::Font (height);

    return juce::Font (fonts[index], height, juce::Font::plain);
}

juce::String KwBubbleItem::captionFor (float random)
{
    // The upper limit lies just below 1 so that the index cannot reach 8. A value of 0.5 gives
    // index 4, "Hi", and 1.0 gives index 7.
    const float r = juce::jlimit (0.0f, 0.9999999f, random);
    return captions[(int) (r * 8.0f)];
}

// Picks a starting font from a number between 0 and 1, then walks on through the list, wrapping at
// its end, to the first font that can draw the characters of all captions. With 5 fonts and 0.5 it
// starts at 2; if 2, 3 and 4 fail, it tries 0 and 1.
int KwBubbleItem::fontIndexFor (float random)
{
    // With no installed fonts there is no list to pick from: the default font stands in.
    const auto& fonts = getFonts();
    const int count = fonts.size();
    if (count <= 0)
        return 0;

    const int first = juce::jlimit (0, count - 1, (int) (juce::jlimit (0.0f, 1.0f, random) * (float) (count - 1)));

    // What each font can draw is looked up once per process (message thread only).
    static std::vector<std::int8_t> drawsCaptions;
    // Each entry is -1 for not yet checked, 0 for no and 1 for yes. A change in the number of
    // fonts discards all the answers.
    if ((int) drawsCaptions.size() != count)
        drawsCaptions.assign ((size_t) count, -1);

    for (int step = 0; step < count; ++step)
    {
        const int index = (first + step) % count;
        auto& known = drawsCaptions[(size_t) index];
        if (known < 0)
            known = InstalledFonts::drawsCharacters (fonts[index], juce::StringArray (captions, (int) std::size (captions)).joinIntoString ({})) ? 1 : 0;
        if (known > 0)
            return index;
    }
    // No font can draw the captions, so the starting choice is kept and the result is still a
    // valid index.
    return first;
}

int KwBubbleItem::randomFontIndex()
{
    return fontIndexFor (juce::Random::getSystemRandom().nextFloat());
}

KwBubbleItem::KwBubbleItem()
    : auxPoint0 (0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f),
      auxPoint1 (0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f)
{
    fontIndex = randomFontIndex();
    text = captionFor (juce::Random::getSystemRandom().nextFloat());
}

KwBubbleItem::~KwBubbleItem()
{
    // The panel (and the controls that point back here) goes before the look-and-feel.
    forgetControls();
    closeOptionPanel();
}

// Only clears the pointers; the controls themselves belong to the panel's content. The other
// methods test for null before they use one.
void KwBubbleItem::forgetControls() noexcept
{
    textEditor = nullptr;
    fontComboBox = nullptr;
    colorPicker = nullptr;
    dateButton = nullptr;
    alignmentControl = nullptr;
}

//==============================================================================
void KwBubbleItem::copyFrom (const KwFunItem& other)
{
    KwFunItem::copyFrom (other);

    // An item of another kind gives only what the base class copies. The rendered picture is
    // duplicated, so the two items do not share pixels.
    if (auto* bubble = dynamic_cast<const KwBubbleItem*> (&other))
    {
        alignmentMode = bubble->alignmentMode;
        auxPoint0 = bubble->auxPoint0;
        auxPoint1 = bubble->auxPoint1;
        textBox = bubble->textBox;
        renderedImage = bubble->renderedImage != nullptr
                          ? KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (*bubble->renderedImage))
                          : nullptr;
    }
}

std::unique_ptr<KwFunItem> KwBubbleItem::createInstance() const
{
    return std::make_unique<KwBubbleItem>();
}

// Until something has been rendered, this is the plain bubble. Code that needs the plain bubble in
// any case calls KwFunItem::getImage directly.
KwImageRgbaBytes* KwBubbleItem::getImage() const
{
    return renderedImage != nullptr ? renderedImage.get() : KwFunItem::getImage();
}

juce::Point<float> KwBubbleItem::getDefaultSize() const
{
    // The height is fixed at 200 times the preview scale and the width follows the picture's
    // proportions. A 400 by 300 picture at scale 0.5 gives 133.3 by 100; without a usable picture
    // the item is square.
    const float height = 200.0f * (getCanvas() != nullptr ? getCanvas()->getPreviewScale() : 1.0f);
    auto* bubblePicture = KwFunItem::getImage();

    if (bubblePicture == nullptr || bubblePicture->getWidth() <= 0 || bubblePicture->getHeight() <= 0)
        return { height, height };

    return { height * (float) bubblePicture->getWidth() / (float) bubblePicture->getHeight(), height };
}

//==============================================================================
void KwBubbleItem::buildOptionPanel()
{
    // The pointers to the previous panel's controls are dropped before the base class builds a new
    // panel, and the look-and-feel is created once and kept for later panels.
    forgetControls();

    if (bubbleLookAndFeel == nullptr)
        bubbleLookAndFeel = std::make_unique<KwBubbleLookAndFeel>();

    KwFunItem::buildOptionPanel();
}

void KwBubbleItem::populateOptionPanel (KwComponent& content)
{
    const auto labelColour = juce::Colour (250, 250, 250);

    auto editor = std::make_unique<juce::TextEditor> ("KwBubbleItemTextEditor");
    editor->setMultiLine (true, true);
    editor->setTextToShowWhenEmpty ("Bubble Text....", juce::Colour (105, 105, 105));
    // The false suppresses the change message, so filling the editor does not count as typing.
    editor->setText (text, false);
    editor->setBounds (8, 10, 304, 176);
    editor->addListener (this);
    textEditor = content.addOwnedChild (std::move (editor));

    auto bar = std::make_unique<KwImageComponent> (juce::String());
    bar->setImage (getInterfaceImage ("ui_butn-bar"), juce::RectanglePlacement::stretchToFit);
    bar->setBounds (0, 194, 320, 44);
    content.addOwnedChild (std::move (bar));

    const auto makeLabel = [&] (const char* name, const char* caption, juce::Rectangle<int> bounds)
    {
        auto label = std::make_unique<juce::Label> (name, caption);
        label->setFont (juce::Font (12.0f));
        label->setColour (juce::Label::textColourId, labelColour);
        label->setJustificationType (juce::Justification::centredLeft);
        label->setBounds (bounds);
        content.addOwnedChild (std::move (label));
    };

    makeLabel ("textFontLabel", "Text Font : ", { 5, 245, 72, 17 });

    auto combo = std::make_unique<KwComboBox> ("textFontComboBox");
    const auto& fonts = getFonts();
    // Combo box ids start at 1 because JUCE uses 0 for no selection, so the id is the font index
    // plus 1 throughout this class.
    for (int i = 0; i < fonts.size(); ++i)
        combo->addItem (fonts[i], i + 1);
    combo->setBounds (74, 240, 240, 26);
    combo->addListener (this);
    fontComboBox = content.addOwnedChild (std::move (combo));
    fontIndex = randomFontIndex();

    makeLabel ("KwLabelColorPickerLabel", "Text Color : ", { 5, 205, 80, 17 });

    auto picker = std::make_unique<KwColorPicker> ("KwBubbleItemColorPicker", juce::Colours::white, juce::Colours::white);
    picker->callback = this;
    picker->setBounds (74, 201, 26, 25);
    picker->setColor ({ 255, 135, 206, 250 });
    colorPicker = content.addOwnedChild (std::move (picker));

    auto date = std::make_unique<KwThreeImageButton> ("KwBubbleItemDateButton", juce::String(), false);
    date->setBounds (134, 201, 59, 25);
    date->addListener (this);
    dateButton = content.addOwnedChild (std::move (date));
    addImageOver (content, *dateButton, "butn_calender", { (59 - 25) / 2, (25 - 20) / 2, 25, 20 });

    auto segments = std::make_unique<SegmentController>();
    segments->setName ("componentSegController");
    segments->addSegments (" ", 3);
    segments->buildButtons();
    segments->callback = this;
    segments->setBounds (223, 200, 95, 27);
    alignmentControl = content.addOwnedChild (std::move (segments));

    const char* alignImages[] = { "align_left", "align_center", "align_right" };
    // Horizontal centres of the three pictures, as fractions of the control's width of 95. Taking
    // off 8, half of a picture's 16 pixels, gives left edges of 7, 37 and 69; the top edge is 14 -
    // 8 = 6.
    const float alignAt[] = { 0.16f, 0.48f, 0.82f };
    for (int i = 0; i < 3; ++i)
        addImageOver (content, *alignmentControl, alignImages[i],
                  { (int) (alignAt[i] * 95.0f) - 8, (int) (0.52f * 27.0f) - 8, 16, 16 });

    textEditor->applyFontToAllText (fontAt (fontIndex, 40.0f));
    syncControls();
}

void KwBubbleItem::syncControls()
{
    if (colorPicker != nullptr)
    {
        colorPicker->setColor (textColor);
        colorPicker->repaint();
    }

    // Without a notification, comboBoxChanged is not called, so showing the stored font does not
    // start another render.
    if (fontComboBox != nullptr && fontComboBox->getSelectedId() != fontIndex + 1)
        fontComboBox->setSelectedId (fontIndex + 1, juce::dontSendNotification);

    if (textEditor != nullptr)
    {
        // The text is replaced only when it differs. This method also runs after each edit, and
        // resetting equal text would disturb the caret while the user types.
        if (textEditor->getText() != text)
            textEditor->setText (text, false);

        textEditor->applyFontToAllText (fontAt (fontIndex, 40.0f));
    }
}

void KwBubbleItem::selectAlignmentSegment()
{
    if (alignmentControl != nullptr)
        alignmentControl->selectSegment (alignmentMode);
}

void KwBubbleItem::showOptionPanel()
{
    selectAlignmentSegment();

    // The first showing renders the caption, so that the bubble already carries its text when the
    // panel opens.
    if (renderedImage == nullptr)
        renderBubble();

    KwFunItem::showOptionPanel();
}

void KwBubbleItem::closePanel()
{
    refreshControls();
    syncControls();
    closeOptionPanel();
}

//==============================================================================
void KwBubbleItem::setText (const juce::String& newText)
{
    // Line breaks are removed and nothing is put in their place; renderBubble wraps the text
    // itself. The editor is brought into line by syncControls.
    text = newText.removeCharacters ("\r\n");
    renderBubble();
    refreshControls();
    syncControls();
}

void KwBubbleItem::setFontIndex (int index)
{
    // An index that is not in the list becomes 0, the first font.
    fontIndex = juce::isPositiveAndBelow (index, getFonts().size()) ? index : 0;

    if (textEditor != nullptr)
    {
        // setFont covers text typed from now on, and applyFontToAllText changes what is already in
        // the editor.
        textEditor->setFont (fontAt (fontIndex, 40.0f));
        textEditor->applyFontToAllText (fontAt (fontIndex, 40.0f));
    }

    renderBubble();
}

void KwBubbleItem::setAlignmentMode (int mode)
{
    alignmentMode = mode;
    renderBubble();
}

void KwBubbleItem::setTextColour (KwArgbBytes colour)
{
    // An unchanged colour stops here, which saves a render and ends the chain should the picker
    // report back the colour it was just given.
    if (colour == textColor)
        return;

    textColor = colour;
    syncControls();
    renderBubble();
}

void KwBubbleItem::comboBoxChanged (juce::ComboBox* box)
{
    // Nothing selected (id 0) keeps the font.
    if (box != nullptr && box->getSelectedId() > 0)
        setFontIndex (box->getSelectedId() - 1);
}

void KwBubbleItem::colourChanged (KwColorPicker*, KwArgbBytes colour)
{
    setTextColour (colour);
}

void KwBubbleItem::segmentSelected (int index, juce::Component* control)
{
    if (control != nullptr && control == alignmentControl)
        alignmentMode = index;

    renderBubble();
}

void KwBubbleItem::textEditorTextChanged (juce::TextEditor& editor)
{
    setText (editor.getText());
}

void KwBubbleItem::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    if (button == dateButton && textEditor != nullptr)
    {
        // JUCE counts months from 0, so 1 is added for display. The inserted text reaches the item
        // through textEditorTextChanged, just like typed text.
        const auto today = clock();
        textEditor->insertTextAtCaret (juce::String (today.getMonth() + 1) + "-" + juce::String (today.getDayOfMonth())
                                       + "-" + juce::String (today.getYear()));
        textEditor->repaint();
    }
    else if (button->getName() == "kwTavrelFunCloseButton")
    {
        closePanel();
    }
}

//==============================================================================
void KwBubbleItem::renderBubble()
{
    // Rebuilds the picture from the plain bubble each time, so captions never pile up on one
    // another. The old result is dropped first: if the bubble has no usable picture, the item is
    // left without a rendered one. Empty text or an empty text box still gives a copy of the
    // bubble.
    renderedImage = nullptr;
    auto* bubblePicture = KwFunItem::getImage();

    if (bubblePicture == nullptr || bubblePicture->getWidth() <= 0 || bubblePicture->getHeight() <= 0)
        return;

    auto image = toSoftwareImage (*bubblePicture, true);
    // The box has inclusive edges, so 1 is added. From 10 to 109 it is 100 wide, and the 5 percent
    // margin makes the text start at 15 and take up at most 90.
    const float w = (float) (int) (textBox.right - textBox.left + 1.0f);
    const float h = (float) (int) (textBox.bottom - textBox.top + 1.0f);

    // No text box (or a degenerate one) leaves no area to write into.
    if (! textBox.isEmpty() && w > 0.0f && h > 0.0f && text.isNotEmpty())
    {
        juce::Graphics g (image);
        g.setOpacity (1.0f);
        g.setColour (juce::Colour (textColor[1], textColor[2], textColor[3]));
        // Mode 0 is left and 2 is right; any other value, including one read from a file, is
        // centred.
        const auto justification = alignmentMode == 0 ? juce::Justification::topLeft
                                 : alignmentMode == 2 ? juce::Justification::topRight
                                                      : juce::Justification::centredTop;
        juce::GlyphArrangement glyphs;
        // 225 is the largest font height. addFittedText may break the text into as many as 8 lines
        // and lower the height to fit, while the final 1.0 forbids squeezing the letters sideways.
        glyphs.addFittedText (fontAt (fontIndex, 225.0f), text, textBox.left + 0.05f * w, textBox.top + 0.05f * h,
                              0.9f * w, 0.9f * h, justification, 8, 1.0f);
        glyphs.draw (g);
    }

    renderedImage = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (image));

    // The item's area is redrawn at once so that the new caption shows. An item without a
    // controller only keeps the picture.
    if (auto* owner = getController())
        owner->renderRegionNow (boundingBox(), false);
}

//==============================================================================
void KwBubbleItem::saveItem (KwPropertySet& set) const
{
    KwFunItem::saveItem (set);
    set.setIntValue ("currentSelectedFont", fontIndex);
    set.setIntValue ("alignmentMode", alignmentMode);
    set.setStringValue ("text", text);
    // The colour bytes are ordered alpha, red, green, blue, so alpha is index 0. loadItem reads
    // the same keys back in that order.
    set.setIntValue ("textColorRed", textColor[1]);
    set.setIntValue ("textColorGreen", textColor[2]);
    set.setIntValue ("textColorBlue", textColor[3]);
    set.setIntValue ("textColorAlpha", textColor[0]);
}

void KwBubbleItem::loadItem (const KwPropertySet& set, int options)
{
    KwFunItem::loadItem (set, options);

    // Fonts differ between machines: an index this one does not have reads as the first font.
    const int storedFont = set.getIntValue ("currentSelectedFont", 0);
    fontIndex = juce::isPositiveAndBelow (storedFont, getFonts().size()) ? storedFont : 0;
    alignmentMode = set.getIntValue ("alignmentMode", 0);
    // A missing text keeps the caption the item already has, whereas a missing font or alignment
    // reads as 0.
    text = set.getValue ("text", text);

    // Stored values are limited to a byte before the cast, so 300 becomes 255 instead of wrapping
    // to 44. A missing component reads as 0.
    const auto byte = [&set] (const char* key) { return (std::uint8_t) juce::jlimit (0, 255, set.getIntValue (key, 0)); };
    textColor = { byte ("textColorAlpha"), byte ("textColorRed"), byte ("textColorGreen"), byte ("textColorBlue") };

    syncControls();
    refreshControls();
}
