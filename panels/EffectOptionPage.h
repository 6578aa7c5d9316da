#pragma once

#include "layers/LayerPanel.h"
#include "widgets/KwMainTabComponent.h"

#include <vector>

class GenericImageList;

/** One option page of an effect's side panel: the kit's tab page that builds the controls a layer
    describes (LayerPanelControl), binds them to the layer's values and makes the layer their
    listener.

    The layer owns the page (through LayerOptionPage); the interface shows it as a
    KwMainTabComponent (a KwMainTabController adds it without taking it). The page keeps no
    pointer that outlives a control: its image lists are held as safe pointers.

    Message thread only.
*/
class EffectOptionPage : public KwMainTabComponent,
                         public LayerOptionPage
{
public:
    /** @param scrolling  give the page's column a scroll bar */
    explicit EffectOptionPage (bool scrolling);
    ~EffectOptionPage() override;

    /** Re-reads the bound values into every registered control, without reporting. */
    void update() override;

    void setPageName (const juce::String& name) override;
    void setPageBounds (int x, int y, int width, int height) override;
    void setPageVisible (bool shouldBeVisible) override;

    /** Deletes every control: the column is built again empty. */
    void deleteAllPageChildren() override;

    /** The tab pictures "icon_tab_adjust" / "icon_tab_adjust_active", the column rebuilt with
        spacing 5 and top margin 3, the title (also the page's name and its tab's title) and the
        workspace controller.
    */
    void startControls (const juce::String& pageTitle) override;

    using KwMainTabComponent::addControl;
    void addControl (const LayerPanelControl& control, Layer& receiver) override;
    void addControlPair (const LayerPanelControl& left, const LayerPanelControl& right, Layer& receiver) override;

    /** Lays the column out again. */
    void finishControls() override;

    void selectImageNamed (const juce::String& rowName, const juce::String& imageName) override;
    juce::String getImageListRowName (const GenericImageList* list) const override;

    /** The picture behind the wash and bloom bars. */
    static constexpr const char* barPicture = "ui_bar-grey-center";

private:
    /** The widget of control, not yet added to the page (owned by the caller). */
    std::unique_ptr<juce::Component> makeControl (const LayerPanelControl& control, Layer& receiver);
    std::unique_ptr<juce::Component> makePictureBar (const LayerPanelControl& control, Layer& receiver);

    /** Makes receiver the list's owner, sets its picture group and opener tooltip, and keeps it
        for selection by row name.
    */
    void attachImageList (GenericImageList* list, const LayerPanelControl& control, Layer& receiver);

    std::vector<juce::Component::SafePointer<GenericImageList>> imageLists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectOptionPage)
};
