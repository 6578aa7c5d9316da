/*
 * Lets one thread encode a picture's rows while another still paints them. The painter's reports
 * pass through rowsFinished() to publish(), which raises a row count under the mutex and wakes the
 * writer blocked in getRow(). Both finish() and abandon() join the thread, and only after that
 * join is result read.
 */
#include "imaging/formats/FinishedRowsSource.h"

#include "imaging/pixels/PixelLimits.h"

#include <new>
#include <system_error>

namespace PixelRows
{
FinishedRowsSource::FinishedRowsSource (int w, int h, bool withAlpha)
{
    width = w;
    height = h;
    alpha = withAlpha;
}

void FinishedRowsSource::publish (const KwImageRgbaBytes& newPicture, int rowCount)
{
    {
        std::lock_guard<std::mutex> sl (lock);

        if ((picture != nullptr && picture != &newPicture)
             || newPicture.getWidth() != width || newPicture.getHeight() != height)
        {
            jassertfalse;
            abandoned = true;
        }
        else
        {
            picture = &newPicture;
            // The count never falls and never passes the height: with 100 rows, reports of 40, 30
            // and 500 leave 40, 40 and 100.
            finishedRows = std::max (finishedRows, std::min (rowCount, height));
        }
    }

    published.notify_all();
}

void FinishedRowsSource::abandon()
{
    {
        std::lock_guard<std::mutex> sl (lock);
        abandoned = true;
    }

    published.notify_all();
}

const std::uint8_t* FinishedRowsSource::getRow (int y, std::uint8_t*) noexcept
{
    std::unique_lock<std::mutex> sl (lock);
    // Abandoning wins even over a row already published, so the writer stops at its next request.
    published.wait (sl, [&] { return abandoned || y < finishedRows; });
    return abandoned ? nullptr : picture->getRowPointer (y);
}

//==============================================================================
OverlappedWrite::OverlappedWrite (int width, int height, bool withAlpha, Writer writer)
    : rows (width, height, withAlpha)
{
    try
    {
        // The lambda reaches rows and result through this, so the thread starts only once every
        // member is constructed.
        thread = std::thread ([this, w = std::move (writer)]
        {
            // Running out of memory on this thread fails the write (result stays a failure),
            // counted as running out of picture memory.
            try
            {
                result = w (rows);
            }
            catch (const std::bad_alloc&)
            {
                PixelLimits::noteFailedAllocation();
            }
        });
    }
    catch (const std::system_error&) {}
    catch (const std::bad_alloc&) {}
}

OverlappedWrite::~OverlappedWrite()
{
    abandon();
}

void OverlappedWrite::rowsFinished (const KwImageRgbaBytes& painted, int count)
{
    if (picture == nullptr)
        picture = &painted;

    rows.publish (painted, count);
}

void OverlappedWrite::abandon()
{
    if (thread.joinable())
    {
        // Must come before the join: a writer waiting for an unpublished row would otherwise never
        // return.
        rows.abandon();
        thread.join();
    }
}

juce::Result OverlappedWrite::finish (const KwImageRgbaBytes& painted)
{
    // Covers a refused thread and one already joined, where result is settled.
    if (! thread.joinable())
        return result;

    rowsFinished (painted, painted.getHeight());
    thread.join();
    return result;
}
}
