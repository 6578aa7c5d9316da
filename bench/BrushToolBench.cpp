/*
 * Times complete brush strokes in the mask brush and the colour brush. Each benchmark builds its
 * canvas, render recorder, picture owner and tool once, then sends the same drag through the tool
 * in every iteration. The owner lends its picture through the callback, and the tool holds plain
 * pointers to objects local to the benchmark. Pixels carry over between iterations, while the
 * recorded render requests are dropped.
 */
#include "dormant/tools/KwBrushTool.h"
#include "dormant/tools/KwColorBrushTool.h"
#include "support/FakeToolCanvas.h"
#include "support/RecordingLayerCallback.h"

#include <benchmark/benchmark.h>

// One 1000-pixel drag at zoom 1, in 100 pointer events, through the tools' own handlers on a
// canvas without a window; the renders the tools ask for are recorded, not run.
namespace
{
    juce::ScopedJuceInitialiser_GUI& framework()
    {
        // Kept to the end of the process: the framework's own statics go first at exit.
        static auto* gui = new juce::ScopedJuceInitialiser_GUI();
        return *gui;
    }

    // Sends one down, 100 moves and one up, keeping x between 250 and 1250 at y 500, well inside
    // the 1501 x 1001 pictures. Each event is derived from the previous one, so step 1 goes to x
    // 260 and step 100 to x 1250.
    void drag (FakeToolCanvas& canvas, KwTool& tool)
    {
        auto e = PointerRecord::at ({ 250, 500 });
        canvas.down (tool, e);

        for (int step = 1; step <= 100; ++step)
        {
            e = e.movedTo ({ 250.0f + 10.0f * (float) step, 500.0f });
            canvas.drag (tool, e);
        }

        canvas.up (tool, e);
    }

    struct MaskOwner : KwBrushToolCallback
    {
        KwImageAlphaByte* getMask() override { return mask.get(); }
        KwRef<KwImageAlphaByte> mask = KwRef<KwImageAlphaByte>::adopt (new KwImageAlphaByte (1501, 1001));
    };

    struct PictureOwner : KwColorBrushToolCallback
    {
        KwImageRgbaBytes* getTargetPicture() override { return picture.get(); }
        KwRef<KwImageRgbaBytes> picture = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (1501, 1001));
    };

    void BM_BrushStroke (benchmark::State& state, int diameter)
    {
        framework();
        FakeToolCanvas canvas;
        RecordingLayerCallback controller;
        MaskOwner owner;
        owner.mask->fill (0);
        // Declared last so that it is destroyed first, while the owner and controller it points to
        // still exist.
        KwBrushTool tool ("brushOnTool", {}, {}, {}, false);
        tool.setCallback (&owner);
        tool.setController (&controller);
        tool.setBrushSize ((float) diameter);

        for (auto _ : state)
        {
            drag (canvas, tool);
            // Without clearing, the recorded lists would grow with the iteration count and later
            // strokes would pay for it.
            controller.renders.clear();
            controller.calls.clear();
            benchmark::DoNotOptimize (owner.mask->getData());
        }
    }

    void BM_ColourBrushStroke (benchmark::State& state, int diameter)
    {
        framework();
        FakeToolCanvas canvas;
        RecordingLayerCallback controller;
        PictureOwner owner;
        // The tool receives a pointer to this brush, so the brush has to be declared before the
        // tool to outlive it.
        KwBrush brush (diameter, 1.0f, 0.5f);
        brush.buildDab();
        KwColorBrushTool tool ("colourBrush", {}, {}, {}, false);
        tool.setCallback (&owner);
        tool.setBrush (&brush);
        tool.setPaintColour (0xff2080c0u);
        tool.setController (&controller);

        for (auto _ : state)
        {
            drag (canvas, tool);
            controller.renders.clear();
            controller.calls.clear();
            benchmark::DoNotOptimize (owner.picture->getRowPointer (0));
        }
    }
}

BENCHMARK_CAPTURE (BM_BrushStroke, 120px, 120)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_ColourBrushStroke, 120px, 120)->Unit (benchmark::kMillisecond);
