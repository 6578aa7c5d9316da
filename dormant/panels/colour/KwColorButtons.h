#pragma once

#include "widgets/KwColorPicker.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwUpdateComponent.h"

#include <array>
#include <cstdint>
#include <vector>

/** Packed colours: 32-bit values whose bytes, from the lowest, are alpha, red, green, blue. */
namespace PackedColour
{
    inline KwArgbBytes toBytes (std::uint32_t packed) noexcept
    {
        return { (std::uint8_t) (packed & 0xff), (std::uint8_t) ((packed >> 8) & 0xff),
                 (std::uint8_t) ((packed >> 16) & 0xff), (std::uint8_t) ((packed >> 24) & 0xff) };
    }

    inline std::uint32_t fromBytes (const KwArgbBytes& b) noexcept
    {
        return (std::uint32_t) b[0] | ((std::uint32_t) b[1] << 8) | ((std::uint32_t) b[2] << 16) | ((std::uint32_t) b[3] << 24);
    }

    inline juce::Colour toColour (std::uint32_t packed) noexcept { return KwColorPicker::fromBytes (toBytes (packed)); }
    inline std::uint32_t fromColour (juce::Colour c) noexcept { return fromBytes (KwColorPicker::toBytes (c)); }
}

/** A swatch button: it fills itself with its colour. The second colour decides how it reacts: an
    alpha of 0 makes it inactive (no hover or press look, no frame); opaque black gives a single
    black frame at rest. Hovered and pressed swatches are shaded (shade) and framed black inside
    white.
*/
class KwColorButton : public juce::Button,
                      public KwUpdateComponent
{
public:
    KwColorButton (const juce::String& name, juce::Colour colour, juce::Colour secondColour);
    ~KwColorButton() override;

    /** The hover (amount 40) and press (amount 90) shading: each of red, green and blue above
        the amount loses the amount, then a result below 90 gains 90; alpha 0 becomes 40.
    */
    static juce::Colour shade (juce::Colour colour, int amount) noexcept;

    void setColours (juce::Colour newColour, juce::Colour newSecondColour);
    juce::Colour getColour() const noexcept { return colour; }
    juce::Colour getSecondColour() const noexcept { return secondColour; }

    void update() override {}
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Colour colour, secondColour;
    bool drawFrame = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorButton)
};

/** A swatch that stands for no colour: a 2 x 2 black-and-white checkerboard with a double frame. */
class KwTransparencyColorButton : public juce::Button,
                                  public KwUpdateComponent
{
public:
    explicit KwTransparencyColorButton (const juce::String& name);
    ~KwTransparencyColorButton() override;

    void update() override {}
    void paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTransparencyColorButton)
};

/** A colour chip bound to one packed colour of its owner's model; fills its parent. A change
    (from the chip's selector) that differs from the bound value is stored and reported to the
    listener with this component; the same value reports nothing.
*/
class KwColorPickerStandAlone : public KwComponent,
                                public juce::Button::Listener,
                                public KwColorPickerCallback
{
public:
    /** @param name         the chip is named name + "Color"; this component's name is empty
        @param caption      accepted, not shown
        @param boundColour  packed colour of the owner; must outlive the component
    */
    KwColorPickerStandAlone (const juce::String& name, const juce::String& caption, std::uint32_t* boundColour);
    ~KwColorPickerStandAlone() override;

    void update() override;
    void buttonClicked (juce::Button*) override;
    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* sender, KwArgbBytes colour) override;

    KwColorPicker& getPicker() noexcept { return *picker; }

    KwControlChangedCallback* listener = nullptr;   ///< not owned

private:
    KwColorPicker* picker = nullptr;   // child
    std::uint32_t* boundColour = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwColorPickerStandAlone)
};

/** A caption over a row of colour chips (five or six), each bound to one packed colour. */
class KwLabelColorPickerRow : public KwComponent,
                              public juce::Button::Listener,
                              public KwColorPickerCallback
{
public:
    /** The x of every chip for a row width (23 x 23 chips at y 25). */
    virtual std::vector<int> chipPositions (int width) const = 0;

    void resized() override;
    void update() override;
    void buttonClicked (juce::Button*) override;
    using juce::Component::colourChanged;
    void colourChanged (KwColorPicker* sender, KwArgbBytes colour) override;

    const std::vector<KwColorPicker*>& getPickers() const noexcept { return pickers; }

    KwControlChangedCallback* listener = nullptr;   ///< not owned

protected:
    KwLabelColorPickerRow (const juce::String& name, const juce::String& caption, std::vector<std::uint32_t*> boundColours);

    std::vector<KwColorPicker*> pickers;   // children
    std::vector<std::uint32_t*> boundColours;
};

/** Five chips: x = 11, 33 + c, 55 + 2c, 77 + 3c, 99 + 4c with c = (width - 125) / 4. */
class KwLabelFiveColorPickers : public KwLabelColorPickerRow
{
public:
    KwLabelFiveColorPickers (const juce::String& name, const juce::String& caption, std::array<std::uint32_t*, 5> bound);
    ~KwLabelFiveColorPickers() override;
    std::vector<int> chipPositions (int width) const override;
};

/** Six chips: x = 11, 34 + c, 57 + 2c, 80 + 3c, 103 + 4c, 124 + 5c with c = (width - 148) / 5. */
class KwLabelSixColorPickers : public KwLabelColorPickerRow
{
public:
    KwLabelSixColorPickers (const juce::String& name, const juce::String& caption, std::array<std::uint32_t*, 6> bound);
    ~KwLabelSixColorPickers() override;
    std::vector<int> chipPositions (int width) const override;
};

/** A caption over seven swatch buttons; a click reports the clicked swatch itself.
    x = 11 + 23 i + c i with c = (width - 171) / 6.
*/
class KwLabelSevenColorButton : public KwComponent,
                                public juce::Button::Listener
{
public:
    KwLabelSevenColorButton (const juce::String& name, const juce::String& caption, std::array<juce::Colour, 7> colours);
    ~KwLabelSevenColorButton() override;

    static std::vector<int> buttonPositions (int width);

    void resized() override;
    void update() override {}
    void buttonClicked (juce::Button*) override;

    const std::vector<KwColorButton*>& getButtons() const noexcept { return buttons; }

    KwControlChangedCallback* listener = nullptr;   ///< not owned

private:
    std::vector<KwColorButton*> buttons;   // children

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelSevenColorButton)
};
