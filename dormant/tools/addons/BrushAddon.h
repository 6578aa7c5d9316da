#pragma once

#include "dormant/tools/KwBrushToolCallback.h"
#include "layers/AddonCallback.h"

#include <array>

#include <memory>

class AddonControlRelay;
class BrushMaskToolPanel;

/** An add-on that keeps a picture-sized mask which two brush tools paint into ("brushOnTool")
    and erase from ("brushOffTool"). The mask is rebuilt, empty or fully painted (maskFilled),
    whenever the source picture changes. The brush size is shared by every such add-on.
    Message thread only.
*/
class BrushAddon : public KwBrushToolCallback,
                   public AddonCallback
{
public:
    BrushAddon();
    ~BrushAddon() override;

    static float getSharedBrushSize() noexcept;

    KwImageAlphaByte* getMask() override { return mask.get(); }

    /** Builds both brush tools into the owner's tool list, each with its option-panel controls
        (whatever suppressTools says). The controls report to the owner layer.
    */
    void attach (Layer* layer) override;
    void controlChanged (const juce::String& controlName, const juce::var& value) override;
    void sourceChanged (KwImageRgbaBytes* picture, bool flag) override;
    void releaseTools() override;

    KwBrushTool* getBrushOnTool() const noexcept { return brushOnTool; }
    KwBrushTool* getBrushOffTool() const noexcept { return brushOffTool; }

    /** The option-panel controls of the brush-on (0) or brush-off (1) tool, or null. */
    BrushMaskToolPanel* getToolPanel (int index) const noexcept;

    bool maskFilled = false;

private:
    KwBrushTool* brushOnTool = nullptr;    // in the owner's tool list
    KwBrushTool* brushOffTool = nullptr;
    std::unique_ptr<KwImageAlphaByte> mask;
    std::unique_ptr<AddonControlRelay> relay;
    std::array<std::unique_ptr<BrushMaskToolPanel>, 2> toolPanels;

    JUCE_DECLARE_NON_COPYABLE (BrushAddon)
};
