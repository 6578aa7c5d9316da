#pragma once

#include "dormant/tools/KwBrushLineToolCallback.h"
#include "imaging/brushes/KwStroke.h"
#include "layers/AddonCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <mutex>
#include <vector>

class AddonControlRelay;
class BrushMaskToolPanel;
class KwBrushLineTool;

/** An add-on that records a layer's mask as a list of strokes drawn with two brush line tools:
    "brushOnTool" paints (style 0), "brushOffTool" erases (style 1). The strokes follow a
    full-resolution render: imageSizeChanged rescales them to the full-size picture and
    imageSizeRestored brings back the working-picture strokes it saved.

    The brush size and opacity are shared by every point-list brush add-on (the opacity is
    KwStroke's default stroke opacity). Message thread only; a render on a worker stamps from a
    snapshot (getStrokeSnapshot) taken when it starts.
*/
class BrushPointListAddon : public KwBrushLineToolCallback,
                            public AddonCallback
{
public:
    static constexpr float minimumBrushSize = 5.0f;
    static constexpr float maximumBrushSize = 250.0f;

    BrushPointListAddon();
    ~BrushPointListAddon() override;

    //==============================================================================
    /** The brush size shared by the point-list brush add-ons; 120 at start. */
    static float getSharedBrushSize() noexcept;
    static void setSharedBrushSize (float size) noexcept;

    //==============================================================================
    float getDabSpacing (float dabWidth) override { return dabWidth / 5.0f; }

    void strokePoint (KwBrushLineTool* tool, const KwStrokePoint& point, const KwStrokePoint& previous,
                      KwBrush& brush, bool erase) override;
    void strokeFinished (KwBrushLineTool* tool, const std::vector<KwStrokePoint>& points) override;
    bool wantsRegionRender() override { return false; }
    void takeRecentPoints (std::vector<KwStrokePoint>& out) override;
    void invertStrokes() override;

    //==============================================================================
    void attach (Layer* layer) override;
    void controlChanged (const juce::String& controlName, const juce::var& value) override;
    void sourceChanged (KwImageRgbaBytes* picture, bool flag) override;
    void releaseTools() override;
    void imageSizeChanged (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture) override;
    void imageSizeRestored (KwImageRgbaBytes* workingPicture, KwImageRgbaBytes* fullSizePicture) override;

    //==============================================================================
    /** Stamps strokes into mask (which it neither clears nor fills): mode 0 every finished
        stroke, 3 those and the stroke being drawn, 2 the stroke being drawn alone, 1 the points
        recorded since the last call with the current stroke's settings; 2 and 1 then forget the
        recent points. Other modes stamp nothing.
    */
    void renderStrokes (KwImageAlphaByte& mask, int mode);

    /** '[' and ']' step the shared brush size by a tenth of its range; false when unhandled. */
    virtual bool keyPressed (const juce::KeyPress& key);

    /** A copy of the finished strokes, for a render that runs while the user keeps drawing. */
    std::vector<KwStroke> getStrokeSnapshot() const { return strokes; }

    /** The mask as the message thread last left it: the finished strokes, the stroke being
        drawn and the fill flag. A render on a worker takes one when it starts, so strokes that
        change meanwhile never race it.
    */
    struct MaskSnapshot
    {
        std::shared_ptr<const std::vector<KwStroke>> strokes;   // never null
        KwStroke current;
        bool drawing = false;
        bool filled = false;

        /** Fills mask with 255 when filled, else 0, then stamps the strokes and the one being
            drawn, as renderStrokes does. brush is the caller's slot (may start empty).
        */
        void render (KwImageAlphaByte& mask, std::unique_ptr<KwBrush>& brush) const;
    };

    /** The snapshot published by the last change (strokes, points, fill and clear buttons,
        invert, the full-resolution bracket). Any thread.
    */
    MaskSnapshot getMaskSnapshot() const;

    //==============================================================================
    const std::vector<KwStroke>& getStrokes() const noexcept { return strokes; }
    void setStrokes (std::vector<KwStroke> newStrokes) { strokes = std::move (newStrokes); publishMask(); }
    bool isDrawing() const noexcept { return drawing; }
    KwBrushLineTool* getBrushOnTool() const noexcept { return brushOnTool; }
    KwBrushLineTool* getBrushOffTool() const noexcept { return brushOffTool; }

    /** The option-panel controls of the brush-on (0) or brush-off (1) tool, or null. */
    BrushMaskToolPanel* getToolPanel (int index) const noexcept;

    bool invalidateOnStroke = false;
    KwBrushLineToolCallback* forwardTo = nullptr;
    bool maskFilled = false;

protected:
    /** Builds both tools (kept by the add-on until handToolsToOwner), unless they exist. */
    void buildTools (float softness);

    /** Moves the tools the add-on still keeps into the owner's tool list, brush-on first. */
    void handToolsToOwner();

    /** Gives both existing tools and both size sliders the shared size (without notification). */
    void applySharedSize();

    /** Builds each tool's option-panel controls, reporting to the owner, unless they exist. */
    void buildToolPanels();

    /** Copies the strokes, the stroke being drawn and maskFilled for the next render. Call after
        changing them on the message thread.
    */
    void publishMask();

    bool isEraseTool (const KwBrushLineTool* tool) const noexcept { return tool != nullptr && tool == brushOffTool; }

    std::unique_ptr<KwImageAlphaByte> cachedMask;
    bool drawing = false;
    KwBrushLineTool* brushOnTool = nullptr;
    KwBrushLineTool* brushOffTool = nullptr;
    std::unique_ptr<KwBrushLineTool> keptOn, keptOff;   // built, not yet in the owner's list
    std::vector<KwStroke> strokes;
    KwStroke currentStroke;
    std::vector<KwStroke> savedStrokes;
    bool sizeChangeSaved = false;
    std::vector<KwStrokePoint> recentPoints;
    std::unique_ptr<KwBrush> replayBrush;
    std::unique_ptr<AddonControlRelay> relay;
    std::array<std::unique_ptr<BrushMaskToolPanel>, 2> toolPanels;

private:
    mutable std::mutex publishedLock;
    MaskSnapshot published;

    JUCE_DECLARE_NON_COPYABLE (BrushPointListAddon)
};
