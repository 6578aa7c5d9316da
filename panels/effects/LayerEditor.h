#pragma once

#include "layers/LayerPanel.h"
#include "widgets/GenericImageListCallback.h"
#include "widgets/KwComboBoxCallback.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwMainTabComponentCallback.h"
#include "widgets/SegmentControllerCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class EffectOptionPage;
class KwComponent;
class KwUpdateComponent;
class Layer;

/** The side panel of a layer: its option pages and their controls, made from the layer's hooks
    (page count, scroll bars) by the effect panel factory when the layer's panel is built.

    Every control reports to the editor, whichever listener role it uses (a button click, a slider
    change, a combo-box change, a segmented row or a colour chip through KwControlChangedCallback,
    an image-list pick); the editor hands each report to the layer by name with the control's
    value (Layer::controlChanged, Layer::imageListItemSelected), and the layer's refresh comes back
    as refresh(). Subclasses describe an effect's rows and read its values.

    The layer owns its editor (Layer::buildPanel to Layer::releaseEditors) and outlives it; the
    editor owns its pages. Message thread only.
*/
class LayerEditor : public LayerPanel,
                    public GenericImageListCallback,
                    public SegmentControllerCallback,
                    public juce::Button::Listener,
                    public KwControlChangedCallback,
                    public juce::Slider::Listener,
                    public juce::MultiTimer,
                    public KwMainTabComponentCallback,
                    public KwComboBoxCallback
{
public:
    /** @param layer  the layer shown (it owns this editor and outlives it) */
    explicit LayerEditor (Layer& layer);

    /** Deletes the pages and their controls, then the container. */
    ~LayerEditor() override;

    /** The editor of layer's built panel, or null (no panel, or one of another kind). */
    static LayerEditor* of (const Layer& layer);

    //==============================================================================
    /** Deletes the pages there are and creates the layer's option pages (createOptionPages). */
    void build() override;

    /** Every page and every further panel element reads its bound values again, silently. */
    void refresh() override;

    /** Creates max(1, Layer::getOptionPageCount()) pages with the layer's scroll-bar flag: page i
        is named with the decimal i, placed at (0, 0, 256, 1000) and visible only when i is 0.
    */
    void createOptionPages();

    /** The pages, in order (owned by the editor). */
    std::vector<EffectOptionPage*> getPages() const;

    /** The first page, or null before build. */
    EffectOptionPage* getFirstPage() const;

    /** Adds a further element refreshed with the pages (not owned; it must outlive its listing,
        which ends with the pages).
    */
    void addPanelElement (KwUpdateComponent* element) { panelElements.push_back (element); }

    /** The container of the layer's side panel: an empty-named kit component, made on first use
        and kept until the interface tree that shows it takes it (takeContainer) or the editor
        ends.
    */
    KwComponent* getContainer();

    /** Hands the container (made first when needed) to the interface tree that shows it. */
    std::unique_ptr<KwComponent> takeContainer();

    /** The layer shown. */
    Layer& getLayer() const noexcept { return layer; }

    //==============================================================================
    /** A control reported a change: the layer hears its name and value (getControlValue). A
        report without a control reaches the layer with an empty name.
    */
    void controlChanged (juce::Component* control) override;

    /** Combo-box changes, button clicks and slider changes are control changes. The kit's sliders
        report once, after the mouse is released, when the new value is in their binding.
    */
    void comboBoxChanged (juce::Component* comboBox) override { controlChanged (comboBox); }
    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void sliderValueChanged (juce::Slider* slider) override { controlChanged (slider); }

    /** A pick in an image list of a page: the layer hears the name of the row that holds the list
        (empty for a list of no page of this editor) and the index.
    */
    void imageListItemSelected (GenericImageList* list, int index) override;

    /** A timer started on the editor fires once: the id that fired is stopped. */
    void timerCallback (int timerID) override { stopTimer (timerID); }

protected:
    /** Deletes the pages and their controls. An editor whose controls are bound to its own
        values calls it first in its destructor, while those values still exist.
    */
    void deletePages();

    /** What control shows, as the layer takes it: a slider's value, a segment row's index; void
        for anything else (a button).
    */
    virtual juce::var getControlValue (juce::Component& control);

    Layer& layer;

private:
    std::vector<std::unique_ptr<EffectOptionPage>> pages;
    std::vector<KwUpdateComponent*> panelElements;
    std::unique_ptr<KwComponent> container;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayerEditor)
};
