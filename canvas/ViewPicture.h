#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <functional>
#include <memory>

/** What a component paints inside one rectangle of itself, kept as pixels and drawn in row bands
    on several threads.

    The pixels are premultiplied ARGB in memory that covers the whole component from (0, 0), so
    each band draws in the component's own coordinates with the framework's software renderer,
    clipped to its rows across the component's whole width. The renderer's result for a row does
    not depend on the other rows, but it does on the clip's left and right edges (they bound the
    edges of what is drawn and the spans along which image samples are stepped), so every band
    clips as one paint of the whole component does, and any band count gives the bytes of that
    paint.

    The pixels stay until invalidate() or invalidateRows() says they are stale, or update() is
    given another rectangle or component size; update() then redraws only what is stale.

    Threads: every member is called from one thread (the message thread for a canvas); update()
    runs its draw function on the shared row-band workers as well.
*/
class ViewPicture
{
public:
    /** Draws what the component paints, in its coordinates, into a context clipped to some rows
        of the rectangle. Called once a band, possibly on several threads at once: it must only
        read what it shares.
    */
    using DrawFunction = std::function<void (juce::Graphics&)>;

    ViewPicture();
    ~ViewPicture();

    /** Makes every kept pixel stale. */
    void invalidate() noexcept;

    /** Makes rows top .. bottom - 1 of the component stale (nothing when bottom <= top). */
    void invalidateRows (int top, int bottom) noexcept;

    /** Makes the kept pixels current for area of a width x height component: redraws the stale
        rows of area across its whole width, or all of area when area, width or height changed.

        @param area  the rectangle kept; it must lie inside (0, 0, width, height)
        @param draw  called once a band (see DrawFunction); it must draw nothing outside area
        @returns false when area is empty or the memory could not be had (nothing is kept then)
    */
    bool update (juce::Rectangle<int> area, int width, int height, const DrawFunction& draw);

    /** Draws the kept rectangle into g at the same place, one pixel to one pixel, at g's
        opacity. Nothing before a successful update().
    */
    void drawTo (juce::Graphics& g) const;

    /** Frees the memory; the next update() draws everything. */
    void release() noexcept;

    /** The number of bands an update cuts its rows into: 0 (the default) lets the row-band pool
        choose, and small updates take one band.
    */
    void setBandCount (int bands) noexcept { bandCount = bands; }

    /** The rows the last update() drew (0 when nothing was stale). */
    int getRowsDrawnLastUpdate() const noexcept { return rowsDrawn; }

private:
    std::unique_ptr<std::uint8_t[]> memory;
    juce::Image whole;
    int width = 0, height = 0;
    juce::Rectangle<int> keptArea;
    bool allStale = true;
    int staleTop = 0, staleBottom = 0;
    int bandCount = 0;
    int rowsDrawn = 0;

    JUCE_DECLARE_NON_COPYABLE (ViewPicture)
};
