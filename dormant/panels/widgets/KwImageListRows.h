#pragma once

#include "dormant/panels/ImageListVariants.h"
#include "panels/GenericImageList.h"
#include "widgets/KwComponent.h"

/** Rows holding image lists whose entries the owner selects from the model; the lists report
    picks to their own owners. Each row is a caption at the left with 50 x 50 lists at the right
    edge, 60 pixels high. Message thread only.
*/

/** One image list. */
class KwLabelImageList : public KwComponent
{
public:
    /** @param thumbnailGroup  asset-pack group of the thumbnails (empty: none yet) */
    KwLabelImageList (const juce::String& name, const juce::String& caption, const juce::String& thumbnailGroup,
                      const juce::String& listTitle);
    ~KwLabelImageList() override;

    /** Selects entry index in the list. */
    virtual void selectIndex (int index);
    /** Selects the entry called name in the list. */
    virtual void selectByName (const juce::String& name);

    /** Does nothing. */
    void update() override {}

    GenericImageList& getImageList() noexcept { return *imageList; }

private:
    GenericImageList* imageList = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelImageList)
};

/** Two image lists side by side. */
class KwLabelDualImageList : public KwComponent
{
public:
    KwLabelDualImageList (const juce::String& name, const juce::String& caption, const juce::String& firstGroup,
                          const juce::String& secondGroup, const juce::String& listTitle);
    ~KwLabelDualImageList() override;

    /** Selects the entry called name in the first list. */
    virtual void selectFirstByName (const juce::String& name);
    /** Selects the entry called name in the second list. */
    virtual void selectSecondByName (const juce::String& name);

    /** Does nothing. */
    void update() override {}

    GenericImageList& getFirstList() noexcept { return *firstList; }
    GenericImageList& getSecondList() noexcept { return *secondList; }

private:
    GenericImageList* firstList = nullptr;    // child
    GenericImageList* secondList = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelDualImageList)
};

/** One image list whose panel carries a colour row ("colorPicker") above the thumbnails, bound to
    four colour bytes of the owner; the list's owner hears of the pick when the panel closes.
*/
class KwLabelImageListWithColorPickerInImageList : public KwComponent
{
public:
    /** @param boundColour    four bytes (alpha, red, green, blue) of the owner; must outlive the row
        @param pickerCaption  the colour row's caption
    */
    KwLabelImageListWithColorPickerInImageList (const juce::String& name, const juce::String& caption,
                                                const juce::String& thumbnailGroup, const juce::String& listTitle,
                                                std::uint8_t* boundColour, const juce::String& pickerCaption);
    ~KwLabelImageListWithColorPickerInImageList() override;

    /** Whether the colour row's chip keeps alpha and shows its slider. The row exists only while
        the list's panel is built: until then (and after it closes) this changes nothing.
    */
    virtual void setUseAlpha (bool shouldUseAlpha);
    /** Selects entry index in the list. */
    virtual void selectIndex (int index);
    /** Selects the entry called name in the list, ignoring case. */
    virtual void selectByName (const juce::String& name);

    /** Does nothing. */
    void update() override {}

    KwColorPickerImageList& getImageList() noexcept { return *imageList; }

private:
    KwColorPickerImageList* imageList = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwLabelImageListWithColorPickerInImageList)
};

/** Two image lists side by side, the second with a colour row in its panel (as above). */
class KwMobileLabelDualImageListColorPicker : public KwComponent
{
public:
    /** @param boundColour    four bytes (alpha, red, green, blue) of the owner; must outlive the row
        @param pickerCaption  the second list's colour row caption
    */
    KwMobileLabelDualImageListColorPicker (const juce::String& name, const juce::String& caption,
                                           const juce::String& firstGroup, const juce::String& secondGroup,
                                           const juce::String& listTitle, std::uint8_t* boundColour,
                                           const juce::String& pickerCaption);
    ~KwMobileLabelDualImageListColorPicker() override;

    /** Selects the entry called name in the first list. */
    virtual void selectFirstByName (const juce::String& name);
    /** Selects the entry called name in the second list. */
    virtual void selectSecondByName (const juce::String& name);

    /** The second list's colour row re-reads the bound colour, while the list's panel is built. */
    void update() override;

    GenericImageList& getFirstList() noexcept { return *firstList; }
    KwColorPickerImageList& getSecondList() noexcept { return *secondList; }

private:
    GenericImageList* firstList = nullptr;          // child
    KwColorPickerImageList* secondList = nullptr;   // child

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwMobileLabelDualImageListColorPicker)
};

/** A container of buttons whose click handler does nothing (the buttons' owners listen). */
class KwTiledButtons : public KwComponent,
                       public juce::Button::Listener
{
public:
    explicit KwTiledButtons (const juce::String& name);
    ~KwTiledButtons() override;

    void buttonClicked (juce::Button*) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwTiledButtons)
};
