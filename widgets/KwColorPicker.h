#pragma once

#include "widgets/KwCallOutBox.h"
#include "widgets/KwCanvasEyeDropper.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwUpdateComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class KwColorPicker;

/** Told of every colour change of a chip. Objects are never deleted through this interface. */
class KwColorPickerCallback
{
public:
    /** @param colour  the new colour; its alpha byte is 255 unless the chip shows alpha */
    virtual void colourChanged (KwColorPicker* picker, KwArgbBytes colour) { (void) picker; (void) colour; }

protected:
    ~KwColorPickerCallback() = default;
};

/** The framework's colour selector as the chip opens it: preview at the top, red, green and blue
    sliders ("Red", "Green", "Blue", plus "Alpha" when shown) with editable 40 x 20 value boxes at
    their left, and the colour space; edge gap 4, no gap around the colour space.
*/
class KwColorSelector : public juce::ColourSelector
{
public:
    explicit KwColorSelector (bool showAlpha);

    /** The sliders, in the order red, green, blue (, alpha). */
    juce::Array<juce::Slider*> getSliders() const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorSelector)
};

/** A colour chip: a button that paints its colour and, when pressed, opens its colour selector in
    a KwCallOutBox pointing at it, which holds the workspace modal until it closes (Escape, or a
    mouse-up beside the picture). The press returns at once: no modal loop runs inside the click.
    While the box is open a mouse-up on the workspace canvas picks the picture's colour under the
    mouse (the box stays open). Every change reaches the callback.

    The chip owns its selector; the call-out box only borrows it and is deleted when it closes, so
    the next press makes a new box around the same selector. Message thread only.
*/
class KwColorPicker : public juce::Button,
                      public KwUpdateComponent,
                      public KwCanvasMouseUpReceiver,
                      private juce::ChangeListener,
                      private juce::Button::Listener,
                      private KwControlChangedCallback
{
public:
    /** @param name          component name
        @param initialColour the colour shown first
        @param borderColour  the outline's colour
    */
    KwColorPicker (const juce::String& name, juce::Colour initialColour, juce::Colour borderColour);
    ~KwColorPicker() override;

    /** Shows colour (alpha, red, green, blue) without notifying anyone; ignored when disabled. */
    void setColor (KwArgbBytes colour);

    /** Whether the alpha channel is used and its slider shown; an open selector is replaced by
        one with (or without) the alpha slider, in a box opened again at the same place.
    */
    virtual void setShowAlpha (bool shouldShowAlpha);
    bool getShowAlpha() const noexcept { return showAlpha; }

    /** A disabled chip paints dark grey and ignores presses and colour changes. */
    void setPickerEnabled (bool shouldBeEnabled);
    bool isPickerEnabled() const noexcept { return enabled; }

    /** Re-reads the bound colour when one is bound. */
    void update() override;

    /** Binds four bytes (alpha, red, green, blue) that update() reads and every change writes;
        not owned; null unbinds.
    */
    void setBoundColour (std::uint8_t* argb) noexcept { boundColour = argb; }

    KwColorPickerCallback* callback = nullptr;   ///< not owned

    juce::Colour getColour() const noexcept { return colour; }
    /** The chip's selector (a new one after setShowAlpha changes the setting). */
    KwColorSelector& getSelector() noexcept { return *selector; }

    /** The open box, or null when closed. */
    KwCallOutBox* getCallOutBox() const noexcept { return callOutBox.get(); }

    /** Eye-dropper: a mouse-up on the canvas while the box is open (canvas coordinates). */
    void canvasMouseUp (juce::Point<float> canvasPosition) override;

    //==============================================================================
    /** The colour the chip fills with: the stored one, made opaque unless alpha is shown. */
    static juce::Colour fillColour (juce::Colour stored, bool showAlpha) noexcept;

    /** Bytes alpha, red, green, blue of colour. */
    static KwArgbBytes toBytes (juce::Colour colour) noexcept;

    /** The colour of bytes alpha, red, green, blue. */
    static juce::Colour fromBytes (KwArgbBytes argb) noexcept;

    /** The colour reported to the callback: alpha 255 unless alpha is shown. */
    static KwArgbBytes reportedBytes (juce::Colour colour, bool showAlpha) noexcept;

    /** A canvas position in picture pixels: x / zoom - offsetX / zoom, likewise y. */
    static juce::Point<float> toPictureCoordinates (juce::Point<float> canvasPosition, float zoom,
                                                    juce::Point<float> offset) noexcept;

    /** True when picturePosition lies inside a picture of pictureSize (0 <= x < width, likewise y). */
    static bool isInsidePicture (juce::Point<float> picturePosition, juce::Point<int> pictureSize) noexcept;

    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

protected:
    /** Opens the selector in a call-out box pointing at the chip and makes the box modal through
        the workspace controller; nothing when a box is already open. The chip listens to the
        selector and takes the canvas's mouse-ups until the box closes.
    */
    void openCallOutBox();

private:
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The box closed (its receiver): it is taken down and deleted. */
    void controlChanged (juce::Component* sender) override;
    void takeDownCallOutBox();
    void makeSelector();

    std::unique_ptr<KwCallOutBox> callOutBox;
    bool enabled = true;
    juce::Colour colour;
    juce::Colour borderColour;
    std::unique_ptr<KwColorSelector> selector;
    std::uint8_t* boundColour = nullptr;
    bool showAlpha = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorPicker)
};

/** The kit's colour row: a caption at the right with a 23 x 23 chip after it, bound to four
    colour bytes of its owner; a change writes the bytes and tells the receiver (not when the
    colour is the one already bound). The caption takes the row's width left of the chip.
*/
class KwLabelColorPicker : public KwComponent,
                           public KwColorPickerCallback,
                           private juce::Button::Listener
{
public:
    /** @param name         component name; the chip is named name + "Color"
        @param caption      the caption text
        @param boundColour  four bytes (alpha, red, green, blue) of the owner; must outlive the row
    */
    KwLabelColorPicker (const juce::String& name, const juce::String& caption, std::uint8_t* boundColour);
    ~KwLabelColorPicker() override;

    /** Shows the bound colour in the chip. */
    void update() override;

    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* picker, KwArgbBytes colour) override;

    KwColorPicker& getPicker() noexcept { return *picker; }
    juce::Label& getLabel() noexcept { return *label; }

    KwControlChangedCallback* receiver = nullptr;   ///< not owned

private:
    void buttonClicked (juce::Button*) override;

    juce::Label* label = nullptr;          // child
    KwColorPicker* picker = nullptr;       // child
    std::uint8_t* boundColour = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelColorPicker)
};
