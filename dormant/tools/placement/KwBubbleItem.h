#pragma once

#include "dormant/tools/placement/KwFunItem.h"
#include "widgets/KwCanvasEyeDropper.h"
#include "widgets/KwColorPicker.h"
#include "widgets/SegmentControllerCallback.h"

#include <functional>

class KwBubbleLookAndFeel;
class KwComboBox;
class KwThreeImageButton;
class SegmentController;

/** A placed speech bubble: a placed picture of a bubble with a caption drawn into its text box in
    a chosen font, colour and alignment. Its option panel offers a text editor for the caption, the
    installed fonts, a colour chip, a button that inserts today's date and a three-way alignment
    control. A new bubble takes a random font and one of eight random captions.

    Stored form: the placed-picture keys, then "currentSelectedFont", "alignmentMode", "text",
    "textColorRed", "textColorGreen", "textColorBlue", "textColorAlpha". A stored font index that
    the installed fonts do not cover reads as the first font. Message thread only.
*/
class KwBubbleItem : public KwFunItem,
                     private juce::ComboBox::Listener,
                     private KwColorPickerCallback,
                     private juce::Button::Listener,
                     private SegmentControllerCallback,
                     private juce::TextEditor::Listener
{
public:
    KwBubbleItem();
    ~KwBubbleItem() override;

    //==============================================================================
    /** The placed-picture copy, then the alignment, the two extra points, the text box and a
        duplicate of the rendered bubble. Caption, font and colour stay this bubble's own.
    */
    void copyFrom (const KwFunItem& other) override;
    std::unique_ptr<KwFunItem> createInstance() const override;
    void buildOptionPanel() override;
    juce::Point<float> getOptionPanelSize() const override { return { 340.0f, 330.0f }; }
    void populateOptionPanel (KwComponent& content) override;

    /** Height 200 x the canvas's preview scale; width by the picture's aspect (square without one). */
    juce::Point<float> getDefaultSize() const override;
    void showOptionPanel() override;
    void loadItem (const KwPropertySet& set, int options) override;
    void saveItem (KwPropertySet& set) const override;
    juce::String getTypeName() const override { return "BubbleItem"; }

    /** The rendered bubble when there is one, else the bubble picture. */
    KwImageRgbaBytes* getImage() const override;

    //==============================================================================
    /** Selects the alignment control's segment for the alignment. */
    virtual void selectAlignmentSegment();

    /** Draws the caption into a copy of the bubble picture (the rendered bubble) and asks the
        controller to render the item's box. Without a picture there is nothing to draw; an empty
        text box gets no caption.
    */
    virtual void renderBubble();

    /** Re-reads the controls, then closes the option call-out. */
    virtual void closePanel();

    /** Writes the item's values into the panel's controls. */
    void syncControls();

    //==============================================================================
    /** Changes that the panel's controls make, also callable directly. */
    void setText (const juce::String& newText);
    void setFontIndex (int index);
    void setAlignmentMode (int mode);
    void setTextColour (KwArgbBytes colour);

    const juce::String& getText() const noexcept { return text; }
    int getFontIndex() const noexcept { return fontIndex; }
    int getAlignmentMode() const noexcept { return alignmentMode; }
    KwArgbBytes getTextColour() const noexcept { return textColor; }

    /** The rectangle of the bubble picture that holds the caption (picture pixels, inclusive). */
    KwFloatRect textBox;
    KwStrokePoint auxPoint0, auxPoint1;

    /** The clock the date button reads (the system clock unless a test sets another). */
    std::function<juce::Time()> clock = [] { return juce::Time::getCurrentTime(); };

    /** The panel's controls, or null before the panel is built. */
    juce::TextEditor* getTextEditor() const noexcept { return textEditor; }
    KwComboBox* getFontComboBox() const noexcept { return fontComboBox; }
    KwThreeImageButton* getDateButton() const noexcept { return dateButton; }
    SegmentController* getAlignmentControl() const noexcept { return alignmentControl; }
    KwColorPicker* getColourPicker() const noexcept { return colorPicker; }

    /** The installed typeface names the font index counts in. */
    static const juce::StringArray& getFonts();

    /** The installed font at index at height; the default font when index is not an installed one. */
    static juce::Font fontAt (int index, float height);

    /** The caption a random value in [0, 1) picks among the eight. */
    static juce::String captionFor (float random);

    /** The font a random value in [0, 1) picks for a new bubble: index random x (fonts - 1), or
        the next installed font after it (wrapping round) that draws the eight captions when that
        one cannot (a symbol font has no letters, and its bubble would stay blank). The first pick
        stands when no font draws them; 0 without fonts.
    */
    static int fontIndexFor (float random);

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;
    void buttonClicked (juce::Button* button) override;
    void segmentSelected (int index, juce::Component* control) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void forgetControls() noexcept;
    static int randomFontIndex();

    std::unique_ptr<KwBubbleLookAndFeel> bubbleLookAndFeel;
    KwRef<KwImageRgbaBytes> renderedImage;
    int fontIndex = 0;
    int alignmentMode = 1;
    KwArgbBytes textColor { 255, 0, 0, 0 };
    juce::String text;

    // Controls of the option panel (owned by the panel; forgotten whenever it is rebuilt).
    juce::TextEditor* textEditor = nullptr;
    KwComboBox* fontComboBox = nullptr;
    KwColorPicker* colorPicker = nullptr;
    KwThreeImageButton* dateButton = nullptr;
    SegmentController* alignmentControl = nullptr;

    JUCE_LEAK_DETECTOR (KwBubbleItem)
};
