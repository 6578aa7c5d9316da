#pragma once

#include "dormant/tools/KwBrushToolCallback.h"
#include "layers/AddonCallback.h"

#include <memory>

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

    /** Builds both brush tools into the owner's tool list (whatever suppressTools says). */
    void attach (Layer* layer) override;
    void controlChanged (const juce::String& controlName, const juce::var& value) override;
    void sourceChanged (KwImageRgbaBytes* picture, bool flag) override;
    void releaseTools() override;

    KwBrushTool* getBrushOnTool() const noexcept { return brushOnTool; }
    KwBrushTool* getBrushOffTool() const noexcept { return brushOffTool; }

    bool maskFilled = false;

private:
    KwBrushTool* brushOnTool = nullptr;    // in the owner's tool list
    KwBrushTool* brushOffTool = nullptr;
    std::unique_ptr<KwImageAlphaByte> mask;

    JUCE_DECLARE_NON_COPYABLE (BrushAddon)
};
