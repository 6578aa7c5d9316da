#pragma once

#include "panels/GenericImageList.h"
#include "widgets/KwColorPicker.h"

/** An image list whose thumbnails are toggled into and out of a list of chosen names instead of
    choosing one entry; a pick never closes the panel, which has no auto-close check box. The
    owner reads getSelectedNames when it needs the choice (in the order the names were last
    added). Message thread only.
*/
class MultiSelectionImageList : public GenericImageList
{
public:
    using GenericImageList::GenericImageList;

    const juce::StringArray& getSelectedNames() const noexcept { return selectedNames; }

    void buttonClicked (juce::Button* button) override;

protected:
    void openPanel() override;

private:
    juce::StringArray selectedNames;
};

/** An image list with a colour row ("colorPicker") above its thumbnails, bound to four colour
    bytes of the owner; the owner is told when the panel closes (after a pick, "Close", or a click
    outside). Message thread only.
*/
class KwColorPickerImageList : public GenericImageList
{
public:
    /** @param boundColour  four bytes (alpha, red, green, blue) of the owner; must outlive the list */
    KwColorPickerImageList (bool inCallOut, const juce::String& panelBounds, std::uint8_t* boundColour,
                            const juce::String& pickerCaption);

    KwLabelColorPicker* getPickerRow() const noexcept { return pickerRow; }

    void closePanel() override;
    void buttonClicked (juce::Button* button) override;
    void controlChanged (juce::Component* sender) override;

protected:
    void openPanel() override;
    void dismiss() override;

private:
    std::uint8_t* boundColour;
    juce::String pickerCaption;
    KwLabelColorPicker* pickerRow = nullptr;   // owned by the panel
};

/** An image list shown as a 120-pixel strip along the bottom of the workspace, without the slide
    animation, its thumbnails drawn as snapshots (with number badges when showNumbers is set) in
    `rows` rows (at least 1). The strip is built once and kept detached while closed. Message
    thread only.
*/
class KwHorizontalMobileImageList : public GenericImageList
{
public:
    using GenericImageList::GenericImageList;

    /** Builds the strip (once). */
    void refresh() override { openPanel(); }
    void buttonClicked (juce::Button* button) override;
    void slideOut() override;

protected:
    void openPanel() override;

private:
    void buildStrip();
};
