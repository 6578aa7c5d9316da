#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

/** What a component paints inside one rectangle of itself, kept as pixels and drawn in row bands
    on several threads.

    The pixels are premultiplied ARGB in memory that covers the whole component from (0, 0), so
    each band draws in the component's own coordinates with the framework's software renderer.
    The renderer's result for a row does not depend on the other rows, but it does on the clip's
    left and right edges (they bound the edges of what is drawn and the spans along which image
    samples are stepped). So a whole redraw clips every band to its rows across the component's
    whole width, as one paint of the whole component does, and a redraw of a stale rectangle
    clips every band to its rows of that rectangle, as a paint of that part of the component
    does: any band count gives the bytes of that one paint.

    The pixels stay until invalidate() or invalidateArea() says they are stale, or update() is
    given another rectangle or component size; update() then redraws only what is stale.

    Threads: every member is called from one thread (the message thread for a canvas); update()
    runs its draw function on the shared row-band workers as well.
*/
class ViewPicture
{
public:
    /** Draws what the component paints, in its coordinates, into a context g clipped to clip (a
        band of the redrawn part). band is the framework image g draws into, over the band's
        memory: the function may also write the pixels inside clip straight into it (through its
        own Image::BitmapData). Called once a band, possibly on several threads at once: it must
        only read what it shares.
    */
    using DrawFunction = std::function<void (juce::Graphics& g, juce::Image& band, juce::Rectangle<int> clip)>;

    ViewPicture();
    ~ViewPicture();

    /** Makes every kept pixel stale. */
    void invalidate() noexcept;

    /** Makes a rectangle of the component stale; with one already stale, the rectangle around
        both is.
    */
    void invalidateArea (juce::Rectangle<int> stale) noexcept;

    /** Makes the kept pixels current for area of a width x height component: redraws the stale
        rectangle's part of area, or all of area when everything is stale or area, width or
        height changed.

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

    /** The bytes of pixels kept (the component's size). */
    std::size_t getKeptBytes() const noexcept { return memory != nullptr ? (std::size_t) width * (std::size_t) height * 4 : 0; }

    /** The rectangle the last update() drew (empty when nothing was stale). */
    juce::Rectangle<int> getAreaDrawnLastUpdate() const noexcept { return drawnArea; }

private:
    std::unique_ptr<std::uint8_t[]> memory;
    juce::Image whole;
    int width = 0, height = 0;
    juce::Rectangle<int> keptArea;
    bool allStale = true;
    juce::Rectangle<int> staleArea, drawnArea;
    int bandCount = 0;

    JUCE_DECLARE_NON_COPYABLE (ViewPicture)
};
