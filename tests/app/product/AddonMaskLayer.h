#pragma once

#include "canvas/KwTool.h"
#include "dormant/tools/addons/BrushPointListAddon.h"
#include "dormant/tools/addons/EllipseAddon.h"
#include "dormant/tools/addons/HandTintBrushPointListAddon.h"
#include "layers/Layer.h"
#include "layers/LayerCanvasHooks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <mutex>

/** The tool bar of an add-on layer: the layer's tools as its buttons, side by side. It only shows
    the tools (the layer owns them); a tool that goes leaves the bar by itself.
*/
class AddonToolBar : public juce::Component,
                     public LayerToolBar
{
public:
    static constexpr int toolWidth = 50, toolHeight = 27;

    explicit AddonToolBar (Layer& layer)
    {
        setName ("addonToolBar");
        int x = 0;

        for (auto& tool : layer.getTools())
        {
            if (auto* button = dynamic_cast<KwTool*> (tool.get()))
            {
                button->setController (layer.getCallback());
                button->setBounds (x, 0, toolWidth, toolHeight);
                addAndMakeVisible (button);
                x += toolWidth;
            }
        }

        setSize (juce::jmax (toolWidth, x), toolHeight);
    }

    ~AddonToolBar() override { removeAllChildren(); }
};

/** A layer of the test product that carries one kind of add-on, as a product's own layer types
    do: a point-list brush ("BrushMaskLayer"), detail ellipses ("EllipseMaskLayer") or a hand tint
    ("HandTintMaskLayer"). It renders its input with white laid over it where the add-on's mask is
    painted, and answers a tool bar holding the add-on's tools when the controller attaches it.

    The mask a render reads comes from what the message thread last published (the brush's
    snapshot, the ellipses copied when they changed, the hand-tint strokes copied whenever a
    stroke point arrives), so a render on the preview worker never reads what the user changes.
*/
class AddonMaskLayer : public Layer,
                       private HandTintStrokeListener
{
public:
    enum class Kind { brush, ellipse, handTint };

    explicit AddonMaskLayer (Kind k) : kind (k)
    {
        std::unique_ptr<AddonCallback> addon;

        if (kind == Kind::brush)
            addon = std::make_unique<BrushPointListAddon>();
        else if (kind == Kind::ellipse)
            addon = std::make_unique<EllipseAddon>();
        else
            addon = std::make_unique<HandTintBrushPointListAddon>();

        addon->owner = this;
        theAddon = addon.get();

        if (auto* ellipse = getEllipse())
            ellipse->maskEnabled = true;

        if (auto* tint = getHandTint())
            tint->forwardTo = this;

        addAddon (std::move (addon));
    }

    juce::String getClassName() const override
    {
        return kind == Kind::brush ? "BrushMaskLayer" : kind == Kind::ellipse ? "EllipseMaskLayer" : "HandTintMaskLayer";
    }

    juce::String getTypeDisplayName() const override
    {
        return kind == Kind::brush ? "Brush Mask" : kind == Kind::ellipse ? "Ellipse Mask" : "Hand Tint";
    }

    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<AddonMaskLayer> (kind); }

    BrushPointListAddon* getBrush() const { return dynamic_cast<BrushPointListAddon*> (theAddon); }
    EllipseAddon* getEllipse() const { return dynamic_cast<EllipseAddon*> (theAddon); }
    HandTintBrushPointListAddon* getHandTint() const { return dynamic_cast<HandTintBrushPointListAddon*> (theAddon); }

    /** The bar the last attach answered, while the panel is shown; else null. */
    AddonToolBar* getToolBar() const noexcept { return toolBar.get(); }

    /** The add-on takes the control first; an edit of its mask then renders the layer again. */
    void controlChanged (const juce::String& controlName, const juce::var& value) override
    {
        Layer::controlChanged (controlName, value);
        invalidate();
    }

    LayerToolBar* attachAddons() override
    {
        Layer::attachAddons();
        toolBar = std::make_unique<AddonToolBar> (*this);
        return toolBar.get();
    }

    void releaseEditors() override
    {
        Layer::releaseEditors();
        toolBar.reset();
    }

    bool render (LayerRenderContext& context) override
    {
        const auto brushSnapshot = getBrush() != nullptr ? getBrush()->getMaskSnapshot() : BrushPointListAddon::MaskSnapshot();
        HandTintBrushPointListAddon::RenderSnapshot tintStrokes;

        {
            const std::lock_guard<std::mutex> hold (tintLock);
            tintStrokes = publishedTint;
        }

        // The base lets the add-on prepare its mask (the ellipses) and makes the output.
        if (! Layer::render (context) || context.input == nullptr || getOutputCache() == nullptr)
            return false;

        const auto& in = *context.input;
        auto& out = *getOutputCache();
        const int w = in.getWidth(), h = in.getHeight();
        std::memcpy (out.getPixels(), in.getPixels(), (size_t) w * (size_t) h * 4);

        KwImageAlphaByte mask (w, h);

        if (getBrush() != nullptr)
        {
            std::unique_ptr<KwBrush> stamp;
            brushSnapshot.render (mask, stamp);
        }
        else if (auto* ellipse = getEllipse())
        {
            if (auto* ellipseMask = ellipse->getMask(); ellipseMask != nullptr && ellipseMask->getWidth() == w && ellipseMask->getHeight() == h)
                std::memcpy (mask.getData(), ellipseMask->getData(), (size_t) w * (size_t) h);
        }
        else
        {
            HandTintBrushPointListAddon::renderSnapshot (mask, tintStrokes);
        }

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

private:
    // The hand tint tells of every stroke point before it renders the region around it.
    void strokePoint (KwBrushLineTool*, const KwStrokePoint&, const KwStrokePoint&, KwBrush&, bool) override { publishTint(); }
    void strokeFinished (KwBrushLineTool*, const std::vector<KwStrokePoint>&) override { publishTint(); }

    void publishTint()
    {
        auto strokes = getHandTint()->takeRenderSnapshot (3);

        {
            const std::lock_guard<std::mutex> hold (tintLock);
            publishedTint = std::move (strokes);
        }

        setDirty (true);
    }

    Kind kind;
    AddonCallback* theAddon = nullptr;   // in the layer's add-on list
    std::unique_ptr<AddonToolBar> toolBar;
    std::mutex tintLock;
    HandTintBrushPointListAddon::RenderSnapshot publishedTint;
};
