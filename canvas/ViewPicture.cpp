#include "canvas/ViewPicture.h"

#include "canvas/AliasedArgbPixels.h"
#include "imaging/pixels/ParallelRows.h"

#include <new>

namespace
{
    /** Below this many pixels an update draws on the calling thread (a hand-off costs more). */
    constexpr std::int64_t pixelsForBands = 64 * 1024;
}

ViewPicture::ViewPicture() = default;
ViewPicture::~ViewPicture() = default;

void ViewPicture::invalidate() noexcept
{
    allStale = true;
}

void ViewPicture::invalidateRows (int top, int bottom) noexcept
{
    if (bottom <= top)
        return;

    if (staleBottom <= staleTop)
    {
        staleTop = top;
        staleBottom = bottom;
        return;
    }

    staleTop = juce::jmin (staleTop, top);
    staleBottom = juce::jmax (staleBottom, bottom);
}

void ViewPicture::release() noexcept
{
    whole = {};
    memory.reset();
    width = height = 0;
    keptArea = {};
    allStale = true;
}

bool ViewPicture::update (juce::Rectangle<int> area, int newWidth, int newHeight, const DrawFunction& draw)
{
    rowsDrawn = 0;
    jassert (area.isEmpty() || juce::Rectangle<int> (newWidth, newHeight).contains (area));

    if (area.isEmpty())
        return false;

    if (memory == nullptr || newWidth != width || newHeight != height)
    {
        release();
        memory.reset (new (std::nothrow) std::uint8_t[(std::size_t) newWidth * (std::size_t) newHeight * 4]);

        if (memory == nullptr)
            return false;

        width = newWidth;
        height = newHeight;
        whole = AliasedArgbPixels::makeImage (memory.get(), width, height, width * 4);
    }

    if (area != keptArea)
    {
        keptArea = area;
        allStale = true;
    }

    int top = area.getY(), bottom = area.getBottom();

    if (! allStale)
    {
        top = juce::jmax (top, staleTop);
        bottom = juce::jmin (bottom, staleBottom);
    }

    allStale = false;
    staleTop = staleBottom = 0;

    if (bottom <= top)
        return true;

    rowsDrawn = bottom - top;
    const auto pixels = (std::int64_t) rowsDrawn * area.getWidth();
    const int bands = bandCount > 0 ? bandCount : (pixels < pixelsForBands ? 1 : 0);
    auto* const base = memory.get();

    ParallelRows::run (rowsDrawn, [&] (int, int y0, int y1)
    {
        // Each band draws through a framework image of its own over the shared memory, clipped
        // across the whole width as a paint of the whole component is.
        auto band = AliasedArgbPixels::makeImage (base, width, height, width * 4);
        juce::Graphics g (band);
        g.reduceClipRegion (0, top + y0, width, y1 - y0);
        draw (g);
    }, bands);

    return true;
}

void ViewPicture::drawTo (juce::Graphics& g) const
{
    if (! whole.isValid() || keptArea.isEmpty())
        return;

    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (keptArea);
    g.drawImageAt (whole, 0, 0);
}
