#include "canvas/ViewPicture.h"

#include "imaging/pixels/ParallelRows.h"

#include <cstring>
#include <new>

namespace
{
    /** Framework ARGB pixel data over memory it does not own, width x 4 bytes a line. Each band of
        an update draws through an object of its own, so no framework image is written from two
        threads, and nothing here notifies listeners.
    */
    class ViewPictureBandPixels : public juce::ImagePixelData
    {
    public:
        ViewPictureBandPixels (std::uint8_t* memoryToUse, int w, int h)
            : juce::ImagePixelData (juce::Image::ARGB, w, h), memory (memoryToUse)
        {
        }

        std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
        {
            return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (*this));
        }

        juce::ImagePixelData::Ptr clone() override
        {
            juce::Image copy (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

            if (! copy.isValid())
                return {};

            juce::Image::BitmapData target (copy, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < height; ++y)
                std::memcpy (target.getLinePointer (y), memory + lineOffset (y), (std::size_t) width * 4);

            return copy.getPixelData();
        }

        std::unique_ptr<juce::ImageType> createType() const override
        {
            return std::make_unique<juce::SoftwareImageType>();
        }

        void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
        {
            const auto offset = lineOffset (y) + (std::size_t) x * 4;
            bitmap.data = memory + offset;
            bitmap.size = lineOffset (height) - offset;
            bitmap.pixelFormat = juce::Image::ARGB;
            bitmap.lineStride = width * 4;
            bitmap.pixelStride = 4;
        }

    private:
        std::uint8_t* const memory;

        std::size_t lineOffset (int y) const noexcept { return (std::size_t) y * (std::size_t) width * 4; }
    };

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
        whole = juce::Image (juce::ImagePixelData::Ptr (new ViewPictureBandPixels (memory.get(), width, height)));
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
        juce::Image band (juce::ImagePixelData::Ptr (new ViewPictureBandPixels (base, width, height)));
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
