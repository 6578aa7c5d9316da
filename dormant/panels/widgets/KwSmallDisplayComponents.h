#pragma once

#include "widgets/KwComponent.h"

#include <cstdint>

/** Small members of the kit that paint a colour given as a packed 32-bit value (bytes from the
    lowest: alpha, red, green, blue), and holders that pass update on. Message thread only.
*/

/** The colour of a packed value (each byte / 255). */
juce::Colour colourFromPacked (std::uint32_t packed) noexcept;

/** A 1-pixel line down the left edge in its colour; the rest stays transparent. */
class ScColorVerticalBar : public KwComponent
{
public:
    /** @param packedColour  the line's colour; opaque white by default */
    explicit ScColorVerticalBar (const juce::String& name, std::uint32_t packedColour = 0xffffffffu);
    ~ScColorVerticalBar() override;

    /** Stores the colour (no repaint). */
    virtual void setPackedColour (std::uint32_t packed) noexcept { packedColour = packed; }
    std::uint32_t getPackedColour() const noexcept { return packedColour; }

    void paint (juce::Graphics& g) override;

private:
    std::uint32_t packedColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScColorVerticalBar)
};

/** A notification badge: its colour behind a red disc showing "13+" in white, whatever the count.
    The text is fitted into the middle 90 % of the component: the font starts at that box's height
    and shrinks by 5 % at a time until the text is smaller than 95 % of the box both ways (or the
    height is 7 or below).
*/
class KwNotificationCircleComponent : public KwComponent
{
public:
    /** @param packedColour  the colour behind the disc; transparent by default */
    explicit KwNotificationCircleComponent (const juce::String& name, std::uint32_t packedColour = 0);
    ~KwNotificationCircleComponent() override;

    /** Stores the colour (no repaint). */
    virtual void setPackedColour (std::uint32_t packed) noexcept { packedColour = packed; }

    void paint (juce::Graphics& g) override;

    /** The text as painted in a component of width x height, and the number of layouts the fit took. */
    static juce::GlyphArrangement layoutText (float width, float height, int* layoutCount = nullptr);

private:
    std::uint32_t packedColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwNotificationCircleComponent)
};

/** A holder whose update reaches its direct children (last first) that take updates; grandchildren
    are their parents' affair.
*/
class KwUIComponent : public KwComponent
{
public:
    explicit KwUIComponent (const juce::String& name);
    ~KwUIComponent() override;

    void update() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwUIComponent)
};

/** A holder of a tool's controls; its own operation and its update do nothing. */
class KwToolHoldingComponent : public KwComponent
{
public:
    explicit KwToolHoldingComponent (const juce::String& name);
    ~KwToolHoldingComponent() override;

    /** Does nothing. */
    virtual void updateTool() {}
    /** Does nothing. */
    void update() override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwToolHoldingComponent)
};

/** A caption (80 pixels, left) with a framework combo box filling the rest of the row; the box's
    changes are passed on to the listener.
*/
class KwLabelComboBox : public KwComponent,
                        public juce::ComboBox::Listener
{
public:
    KwLabelComboBox (const juce::String& name, const juce::String& caption);
    ~KwLabelComboBox() override;

    /** Adds an item; an empty text or id 0 adds nothing. */
    virtual void addItem (const juce::String& text, int id);
    /** Selects the item with id, announcing the change. */
    virtual void setSelectedId (int id);
    /** The selected item's id; 0 when the shown text is not the selected item's. */
    virtual int getSelectedId() const;

    /** Passes the call on to the listener. */
    void comboBoxChanged (juce::ComboBox* box) override;

    juce::ComboBox& getComboBox() noexcept { return *comboBox; }

    juce::ComboBox::Listener* listener = nullptr;   ///< not owned

private:
    juce::ComboBox* comboBox = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelComboBox)
};
