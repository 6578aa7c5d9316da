#pragma once

#include "dormant/tools/KwEllipseTool.h"
#include "layers/AddonCallback.h"

#include <memory>
#include <mutex>
#include <vector>

class AddonControlRelay;
class EllipseToolPanel;

/** An add-on that places up to four soft "detail" ellipses with an ellipse tool and turns them
    into a mask for its layer. The ellipses are edited on the message thread; the render reads a
    copy of them taken when it starts (prepareMask), so edits never race a render.

    Stored form (nothing when the list is empty), centres and radii in a 1000 x 1000 frame of the
    working picture: "ellipseXValue", "ellipseYValue", "ellipseRadiusXValue",
    "ellipseRadiusYValue", "mOrientation" for the first ellipse, "numberEllipses", then the same
    five names followed by the index 1 .. n - 1 for the others.
*/
class EllipseAddon : public KwEllipseToolCallback,
                     public AddonCallback
{
public:
    static constexpr int maximumEllipses = 4;

    EllipseAddon();
    ~EllipseAddon() override;

    //==============================================================================
    void ellipsesChanged() override;
    std::vector<KwEllipse>& getEllipses() override { return ellipses; }

    void deselectAllEllipses();

    /** Draws the ellipses (radii x 1.2) into mask with the current invert setting; nothing for
        an empty list. Message thread.
    */
    void renderEllipses (KwImageAlphaByte& mask);

    //==============================================================================
    void attach (Layer* layer) override;
    void controlChanged (const juce::String& controlName, const juce::var& value) override;
    void loadState (const KwPropertySet& set, const LayerStorageOptions& options) override;
    void saveState (KwPropertySet& set, const LayerStorageOptions& options) override;
    /** The remove button is enabled while the list holds an ellipse. */
    void sourceChanged (KwImageRgbaBytes* picture, bool flag) override;

    /** Forgets the tool (the layer deletes it) and deletes its option-panel controls. */
    void releaseTools() override;
    void imageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture) override;
    void imageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture) override;

    /** When enabled, rebuilds the mask at the input's size from the copy of the ellipses taken
        at the render's start. Any thread.
    */
    void prepareMask (LayerRenderContext& context) override;

    //==============================================================================
    /** The ellipse the add button makes for a working picture of width x height: turned by a
        random angle in [-0.1, 0.1) radians, or level (orientation 0) for a touch-device host,
        whose owner answers isHostKind (7).
    */
    static KwEllipse newEllipseFor (int width, int height, juce::Random& random, bool level = false);

    KwEllipseTool* getEllipseTool() const noexcept { return ellipseTool; }
    KwImageAlphaByte* getMask() const noexcept { return mask.get(); }

    /** The tool's option-panel controls while the tool exists, else null. */
    EllipseToolPanel* getToolPanel() const noexcept { return toolPanel.get(); }
    bool isAddEnabled() const noexcept { return ellipseTool != nullptr && (int) ellipses.size() < maximumEllipses; }
    bool isRemoveEnabled() const noexcept { return ellipseTool != nullptr && ! ellipses.empty(); }

    bool maskEnabled = false;
    bool invertMask = false;

    /** Seeds the dither of the masks this add-on renders. */
    std::uint64_t ditherSeed = 1;

private:
    /** The working picture the stored form is relative to, or null. */
    KwImageRgbaBytes* workingPicture() const;

    /** Copies the ellipses and the invert setting for the next render. Message thread. */
    void publishForRender();

    void stretchAll (KwImageRgbaBytes* from, KwImageRgbaBytes* to);

    /** The add and remove buttons follow the number of ellipses. */
    void showCount();

    std::vector<KwEllipse> ellipses;
    KwEllipseTool* ellipseTool = nullptr;   // in the owner's tool list
    std::unique_ptr<KwImageAlphaByte> mask;
    std::unique_ptr<AddonControlRelay> relay;
    std::unique_ptr<EllipseToolPanel> toolPanel;

    std::mutex renderCopyLock;
    std::vector<KwEllipse> renderCopy;
    bool renderInvert = false;

    JUCE_DECLARE_NON_COPYABLE (EllipseAddon)
};
