#pragma once

#include "panels/effects/EffectControl.h"
#include "widgets/KwMainTabComponent.h"

#include <vector>

class GenericImageList;
class LayerEditor;

/** One option page of an effect's side panel: the kit's tab page that builds the rows an editor
    describes (EffectControl), binds them to the editor's values and makes the editor their
    listener.

    The editor owns the page; the interface shows it as a KwMainTabComponent (a
    KwMainTabController adds it without taking it). The page keeps no pointer that outlives a
    control: its image lists are held as safe pointers.

    Message thread only.
*/
class EffectOptionPage : public KwMainTabComponent
{
public:
    /** @param scrolling  give the page's column a scroll bar */
    explicit EffectOptionPage (bool scrolling);
    ~EffectOptionPage() override;

    /** Deletes every control: the column is built again empty. */
    void deleteAllPageChildren();

    /** The tab pictures "icon_tab_adjust" / "icon_tab_adjust_active", the column rebuilt with
        spacing 5 and top margin 3, the title (also the page's name and its tab's title) and the
        workspace controller.
    */
    void startControls (const juce::String& pageTitle);

    /** Appends one row built from control; receiver hears of its changes (control changes,
        button clicks, slider changes, image-list picks).
    */
    using KwMainTabComponent::addControl;
    void addControl (const EffectControl& control, LayerEditor& receiver);

    /** Appends two rows side by side as one row of the column. */
    void addControlPair (const EffectControl& left, const EffectControl& right, LayerEditor& receiver);

    /** Lays the column out again. */
    void finishControls();

    /** Selects, without reporting, the entry named imageName in the image list of the row named
        rowName; nothing when the page has no such row.
    */
    void selectImageNamed (const juce::String& rowName, const juce::String& imageName);

    /** The name of the row whose image list is list; empty when list is not on this page. */
    juce::String getImageListRowName (const GenericImageList* list) const;

    /** The picture behind the wash and bloom bars. */
    static constexpr const char* barPicture = "ui_bar-grey-center";

private:
    /** The widget of control, not yet added to the page (owned by the caller). */
    std::unique_ptr<juce::Component> makeControl (const EffectControl& control, LayerEditor& receiver);
    std::unique_ptr<juce::Component> makePictureBar (const EffectControl& control, LayerEditor& receiver);

    /** Makes receiver the list's owner, sets its picture group and opener tooltip, and keeps it
        for selection by row name.
    */
    void attachImageList (GenericImageList* list, const EffectControl& control, LayerEditor& receiver);

    std::vector<juce::Component::SafePointer<GenericImageList>> imageLists;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectOptionPage)
};
