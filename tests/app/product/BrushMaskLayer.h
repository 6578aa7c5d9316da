#pragma once

#include "dormant/tools/addons/BrushPointListAddon.h"
#include "layers/Layer.h"

#include <algorithm>
#include <cstring>

/** A plain layer of the test product that carries add-ons. It keeps the base's forwarding of
    control changes and of the full-resolution bracket (the product's effects replace both), and
    renders its input with white laid over it where the mask of its first point-list brush add-on
    is painted. The mask comes from the snapshot the add-on published, taken when the render
    starts, so a render on the preview worker never reads strokes the user is changing.
*/
class BrushMaskLayer : public Layer
{
public:
    juce::String getClassName() const override { return "BrushMaskLayer"; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<BrushMaskLayer>(); }

    bool render (LayerRenderContext& context) override
    {
        const BrushPointListAddon* brush = nullptr;

        for (auto& addon : getAddons())
            if ((brush = dynamic_cast<const BrushPointListAddon*> (addon.get())) != nullptr)
                break;

        const auto snapshot = brush != nullptr ? brush->getMaskSnapshot() : BrushPointListAddon::MaskSnapshot();

        if (! Layer::render (context) || context.input == nullptr || getOutputCache() == nullptr)
            return false;

        const auto& in = *context.input;
        auto& out = *getOutputCache();
        const int w = in.getWidth(), h = in.getHeight();
        std::memcpy (out.getPixels(), in.getPixels(), (size_t) w * (size_t) h * 4);

        if (brush == nullptr)
            return true;

        KwImageAlphaByte mask (w, h);
        std::unique_ptr<KwBrush> stamp;
        snapshot.render (mask, stamp);

        for (int y = 0; y < h; ++y)
        {
            const std::uint8_t* m = mask.getData() + (size_t) y * (size_t) w;
            std::uint8_t* p = out.getPixels() + (size_t) y * (size_t) w * 4;

            for (int x = 0; x < w; ++x, p += 4)
                for (int c = 1; c < 4; ++c)   // alpha, red, green, blue: the colours go towards white
                    p[c] = (std::uint8_t) (p[c] + (255 - p[c]) * m[x] / 255);
        }

        return true;
    }
};
