#include "imaging/formats/FinishedRowsSource.h"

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
    published.wait (sl, [&] { return abandoned || y < finishedRows; });
    return abandoned ? nullptr : picture->getRowPointer (y);
}
}
