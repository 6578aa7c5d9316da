#include "canvas/ViewPicture.h"

#include "canvas/AliasedArgbPixels.h"
#include "imaging/pixels/ParallelRows.h"

#include <new>

namespace
{
    /** Below this many pixels an update draws on the calling thread (a hand-off costs more). */
    constexpr std::int64_t pixelsForBands = 16 * 1024;
}

ViewPicture::ViewPicture() = default;
ViewPicture::~ViewPicture() = default;

void ViewPicture::invalidate() noexcept
{
    allStale = true;
}

void ViewPicture::invalidateArea (juce::Rectangle<int> stale) noexcept
{
    if (stale.isEmpty())
        return;

    staleArea = staleArea.isEmpty() ? stale : staleArea.getUnion (stale);
}

void ViewPicture::release() noexcept
{
    whole = {};
    memory.reset();
    width = height = 0;
    keptArea = {};
    staleArea = {};
    allStale = true;
}

bool ViewPicture::update (juce::Rectangle<int> area, int newWidth, int newHeight, const DrawFunction& draw)
{
    drawnArea = {};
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

    // A whole redraw clips across the component's width, a partial one to the stale rectangle.
    // (Only the area is ever drawn in, so neither clip reaches pixels outside it.)
    const auto clip = allStale ? juce::Rectangle<int> (0, area.getY(), width, area.getHeight())
                               : staleArea.getIntersection ({ 0, area.getY(), width, area.getHeight() });
    drawnArea = clip.getIntersection (area);
    allStale = false;
    staleArea = {};

    if (drawnArea.isEmpty())
        return true;

    const auto pixels = (std::int64_t) drawnArea.getWidth() * drawnArea.getHeight();
    const int bands = bandCount > 0 ? bandCount : (pixels < pixelsForBands ? 1 : 0);
    auto* const base = memory.get();

    ParallelRows::run (clip.getHeight(), [&] (int, int y0, int y1)
    {
        // Each band draws through a framework image of its own over the shared memory.
        auto band = AliasedArgbPixels::makeImage (base, width, height, width * 4);
        const juce::Rectangle<int> bandClip (clip.getX(), clip.getY() + y0, clip.getWidth(), y1 - y0);
        juce::Graphics g (band);
        g.reduceClipRegion (bandClip);
        draw (g, band, bandClip);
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
