#pragma once

#include "imaging/formats/PixelRows.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace PixelRows
{
    /** The rows of a picture that another thread is still painting, top to bottom, for a writer
        that encodes them while the rest is painted.

        The painter calls publish() whenever more rows are finished and abandon() when it fails;
        the writer's getRow() waits until its row is published, and returns null once the
        painting is abandoned (the writers then fail and write nothing). Rows are handed out in
        place: a published row must not change any more.

        Thread: publish() and abandon() on the painting thread, getRow() on the writing thread.
    */
    class FinishedRowsSource final : public Source
    {
    public:
        /** A source of width x height rows, none of them published yet. */
        FinishedRowsSource (int width, int height, bool withAlpha);

        /** Rows 0 to rowCount - 1 of picture are finished. picture must have the source's size,
            be the same picture at every call and outlive the writer; another picture abandons
            the source. A smaller count than before changes nothing.
        */
        void publish (const KwImageRgbaBytes& picture, int rowCount);

        /** No more rows will come: waiting and later readers get null. */
        void abandon();

        /** Row y of the picture once it is published (waits until then), or null once abandoned. */
        const std::uint8_t* getRow (int y, std::uint8_t* scratch) noexcept override;

        /** Published rows may be read by several threads at once. */
        bool givesMadeRowsToSeveralThreads() const noexcept override { return true; }

        /** Waits until rows 0 to endRow - 1 are published; returns the rows published, or 0 once abandoned. */
        int waitForRows (int endRow) noexcept override;

    private:
        std::mutex lock;
        std::condition_variable published;
        const KwImageRgbaBytes* picture = nullptr;
        int finishedRows = 0;
        bool abandoned = false;
    };

    //==============================================================================
    /** A picture write on a thread of its own that encodes the painted rows as the painter
        reports them finished, so encoding overlaps painting; the writer sees the rows of a
        FinishedRowsSource and writes what it would write for the whole painted picture.

        Thread: made, fed and finished on the painting thread; the writer runs on its own.
    */
    class OverlappedWrite
    {
    public:
        /** Writes the rows it is given (false when a row is null) and says how it went. */
        using Writer = std::function<juce::Result (Source& rows)>;

        /** Starts writer on a new thread over width x height rows, none of them finished yet. */
        OverlappedWrite (int width, int height, bool withAlpha, Writer writer);

        /** abandon(). */
        ~OverlappedWrite();

        OverlappedWrite (const OverlappedWrite&) = delete;
        OverlappedWrite& operator= (const OverlappedWrite&) = delete;

        /** False when the system refused the thread (then nothing is written). */
        bool isRunning() const noexcept { return thread.joinable(); }

        /** The painter's report: rows 0 to count - 1 of picture are finished (see
            FinishedRowsSource::publish). The first report fixes the picture.
        */
        void rowsFinished (const KwImageRgbaBytes& picture, int count);

        /** The picture of the reports so far, or null before the first. */
        const KwImageRgbaBytes* getPicture() const noexcept { return picture; }

        /** The painting failed: the writer stops (its writer then writes nothing) and is waited for. */
        void abandon();

        /** Every row of picture is finished (picture as in rowsFinished): waits for the writer.
            @returns the writer's result; a failed result when the thread was refused or abandoned
        */
        juce::Result finish (const KwImageRgbaBytes& picture);

    private:
        FinishedRowsSource rows;
        const KwImageRgbaBytes* picture = nullptr;
        juce::Result result = juce::Result::fail ("the picture was not written");
        std::thread thread;
    };
}
