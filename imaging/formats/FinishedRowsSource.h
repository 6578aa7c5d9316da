#pragma once

#include "imaging/formats/PixelRows.h"

#include <condition_variable>
#include <mutex>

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

    private:
        std::mutex lock;
        std::condition_variable published;
        const KwImageRgbaBytes* picture = nullptr;
        int finishedRows = 0;
        bool abandoned = false;
    };
}
