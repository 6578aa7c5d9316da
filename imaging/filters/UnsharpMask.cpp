/*
 * Sharpens a picture by blurring it into the destination, then moving each source byte away from
 * its blurred value by amount times their difference. applyUnsharpMask sets up one LineBlur for
 * both directions, blurs the rows from source into self, blurs the columns within self, and
 * combines source with self last. Each pass reads what the one before left in self, so their order
 * is fixed and source must stay unchanged to the end. Radii below 10 use a kernel from
 * buildGaussianKernel; larger ones use three boxBlurLine passes, whose cost per pixel does not
 * grow with the box width.
 */
#include "imaging/filters/UnsharpMask.h"

#include "imaging/pixels/ParallelRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr std::int64_t minPixelsForBands = 16384;

    // Small passes stay on one band; 0 asks for one band per hardware thread. A 128 x 128 picture
    // is just large enough to be split.
    int bandsFor (int rows, int columns) noexcept
    {
        return std::int64_t (rows) * columns >= minPixelsForBands ? 0 : 1;
    }

    /** How one line is blurred: the Gaussian kernel, or three box passes. */
    struct LineBlur
    {
        std::vector<double> kernel;
        int boxes[3][2] = {};   // width and offset of each box pass

        /** Blurs source into dest; a and b are scratch lines of the same size. */
        void run (const std::uint8_t* source, std::uint8_t* dest, std::uint8_t* a, std::uint8_t* b, int n) const
        {
            // An empty kernel is what selects the box passes, so a failed kernel build has to be
            // caught before run is called.
            if (! kernel.empty())
            {
                gaussianBlurLine (kernel.data(), static_cast<int> (kernel.size()), source, dest, n, 4);
                return;
            }

            // The passes go source to a, a to b, b to dest because boxBlurLine cannot work in
            // place: it reads a pixel again when that pixel leaves the window.
            boxBlurLine (boxes[0][0], boxes[0][1], source, a, n, 4);
            boxBlurLine (boxes[1][0], boxes[1][1], a, b, n, 4);
            boxBlurLine (boxes[2][0], boxes[2][1], b, dest, n, 4);
        }
    };
}

//==============================================================================
std::vector<double> buildGaussianKernel (double radius)
{
    if (! std::isfinite (radius))
        return {};

    // Radius 1 gives sigma 2, reach 4 and half = ceil (3.5) = 4, so a kernel of 9 entries. The
    // sign of the radius is dropped.
    const double sigma = std::fabs (radius) + 1.0;
    const double reach = 2.0 * sigma;
    const double half = std::ceil (reach - 0.5);

    // Keeps the cast to int and the kernel's size in range; a reach that overflowed to infinity is
    // refused here too.
    if (! (half < 524288.0))
        return {};

    const int length = std::max (1, 2 * static_cast<int> (half) + 1);
    const int middle = length / 2;
    const double twoSigmaSquared = 2.0 * sigma * sigma;
    std::vector<double> kernel (static_cast<std::size_t> (length));

    for (int i = middle + 1; i < length; ++i)
    {
        const double base = static_cast<double> (i - middle) - 0.5;
        double sum = 0.0;

        // Averages the Gaussian over 50 points across the entry's pixel. Points beyond the reach
        // add nothing but still count in the division by 50, so the outermost entry tapers off.
        for (int j = 1; j <= 50; ++j)
        {
            const double t = base + 0.02 * j;

            if (t <= reach)
                sum += std::exp (-(t * t) / twoSigmaSquared);
        }

        kernel[static_cast<std::size_t> (i)] = sum / 50.0;
    }

    for (int i = 0; i < middle; ++i)
        kernel[static_cast<std::size_t> (i)] = kernel[static_cast<std::size_t> (length - 1 - i)];

    double centre = 0.0;

    // The centre pixel is sampled from -0.5 to 0.5 with both ends included, hence 51 points and a
    // division by 51.
    for (int j = 0; j <= 50; ++j)
    {
        const double t = -0.5 + 0.02 * j;
        centre += std::exp (-(t * t) / twoSigmaSquared);
    }

    kernel[static_cast<std::size_t> (middle)] = centre / 51.0;

    double total = 0.0;

    for (double v : kernel)
        total += v;

    // Entries that sum to 1 keep flat areas unchanged and let gaussianBlurLine skip its division
    // wherever the whole kernel fits.
    for (double& v : kernel)
        v /= total;

    return kernel;
}

// Near the ends of the line, kernel entries that fall outside are dropped and the sum is divided
// by the weight of the rest, so edges do not darken. dest must not overlap source, whose pixels
// are read again for later positions.
void gaussianBlurLine (const double* kernel, int length, const std::uint8_t* source, std::uint8_t* dest,
                       int pixelCount, int bytesPerPixel)
{
    if (kernel == nullptr || source == nullptr || dest == nullptr || length < 1 || pixelCount < 1 || bytesPerPixel < 1)
        return;

    const int middle = length / 2;

    for (int p = 0; p < pixelCount; ++p)
    {
        // Kernel entries k meet pixel p - middle + k.
        const int kFirst = std::max (0, middle - p);
        // With 9 entries and a line of 100 pixels, p = 1 uses entries 3 to 8, which meet pixels 0
        // to 5.
        const int kLast = std::min (length - 1, pixelCount - 1 - p + middle);
        const bool whole = kFirst == 0 && kLast == length - 1;
        double scale = 1.0;

        if (! whole)
        {
            scale = 0.0;

            for (int k = kFirst; k <= kLast; ++k)
                scale += kernel[k];
        }

        // Pixel of kernel entry k: p - middle + k (never before the line for k >= kFirst).
        const std::uint8_t* __restrict s = source + static_cast<std::size_t> (p - middle + kFirst) * static_cast<std::size_t> (bytesPerPixel);
        std::uint8_t* __restrict d = dest + static_cast<std::size_t> (p) * static_cast<std::size_t> (bytesPerPixel);

        for (int c = 0; c < bytesPerPixel; ++c)
        {
            double sum = 0.0;

            for (int k = kFirst; k <= kLast; ++k)
                sum += kernel[k] * static_cast<double> (s[(k - kFirst) * bytesPerPixel + c]);

            const double v = (whole ? sum : sum / scale) + 0.5;
            d[c] = static_cast<std::uint8_t> (v <= 0.0 ? 0 : (v >= 255.0 ? 255 : static_cast<int> (v)));
        }
    }
}

// Keeps a running sum for each channel, adding pixels that enter the window and subtracting those
// that leave, so the work does not depend on boxWidth. dest must be a separate line.
void boxBlurLine (int boxWidth, int offset, const std::uint8_t* source, std::uint8_t* dest,
                  int pixelCount, int bytesPerPixel)
{
    if (source == nullptr || dest == nullptr || boxWidth < 1 || pixelCount < 1 || bytesPerPixel < 1)
        return;

    int low, high;   // the window of position p is p + low .. p + high

    // Width 5 covers -2 to 2. Width 4 has no centre pixel: offset -1 covers -2 to 1 and offset 1
    // covers -1 to 2. An even width with another offset leaves dest unwritten.
    if (boxWidth % 2 == 1)
    {
        low = -(boxWidth - 1) / 2;
        high = (boxWidth - 1) / 2;
    }
    else if (offset == -1)
    {
        low = -boxWidth / 2;
        high = boxWidth / 2 - 1;
    }
    else if (offset == 1)
    {
        low = -boxWidth / 2 + 1;
        high = boxWidth / 2;
    }
    else
    {
        return;
    }

    for (int c = 0; c < bytesPerPixel; ++c)
    {
        const std::uint8_t* __restrict s = source + c;
        std::uint8_t* __restrict d = dest + c;
        std::int64_t sum = 0;
        int first = 0, last = -1;   // the pixels now in sum

        for (int p = 0; p < pixelCount; ++p)
        {
            // The window is clipped to the line and the mean taken over what remains: width 5 at p
            // = 0 averages 3 pixels. Position p is always inside its own window, so count is at
            // least 1.
            const int wantFirst = std::max (0, p + low);
            const int wantLast = static_cast<int> (std::min<std::int64_t> (pixelCount - 1, std::int64_t (p) + high));

            while (last < wantLast)
                sum += s[static_cast<std::size_t> (++last) * static_cast<std::size_t> (bytesPerPixel)];

            while (first < wantFirst)
                sum -= s[static_cast<std::size_t> (first++) * static_cast<std::size_t> (bytesPerPixel)];

            const std::int64_t count = wantLast - wantFirst + 1;
            d[static_cast<std::size_t> (p) * static_cast<std::size_t> (bytesPerPixel)] = static_cast<std::uint8_t> ((sum + count / 2) / count);
        }
    }
}

bool applyUnsharpMask (KwImageRgbaBytes& self, const KwImageRgbaBytes& source, double radius, double amount)
{
    if (! source.isValid() || ! std::isfinite (radius) || ! std::isfinite (amount))
        return false;

    // The last pass needs the original bytes after self has been overwritten, so the call is
    // repeated with a copy as source.
    if (&self == &source)
    {
        KwImageRgbaBytes copy (source);
        return copy.isValid() && applyUnsharpMask (self, copy, radius, amount);
    }

    const int w = source.getWidth(), h = source.getHeight();
    LineBlur blur;

    if (radius < 10.0)
    {
        blur.kernel = buildGaussianKernel (radius);

        if (blur.kernel.empty())
            return false;
    }
    else
    {
        // A box wider than twice the longest line already averages whole lines.
        const double exact = std::sqrt (2.0 * 3.14159265358979323846) * 3.0 * radius / 4.0 + 0.5;
        // Radius 10 gives 19.3, so three boxes of 19. The limit is applied before the cast, so a
        // huge radius still fits an int.
        const int d = static_cast<int> (std::min (exact, 2.0 * std::max (w, h) + 2.0));

        if (d % 2 == 1)
        {
            for (auto& box : blur.boxes)
                box[0] = d, box[1] = 0;
        }
        else
        {
            // Radius 10.5 gives d = 20. The two even boxes lean half a pixel in opposite
            // directions and cancel out, and the third, of 21, is centred.
            blur.boxes[0][0] = d;     blur.boxes[0][1] = -1;
            blur.boxes[1][0] = d;     blur.boxes[1][1] = 1;
            blur.boxes[2][0] = d + 1; blur.boxes[2][1] = 0;
        }
    }

    if ((self.getWidth() != w || self.getHeight() != h) && ! self.reallocate (w, h))
        return false;

    const bool rowsBlurred = ParallelRows::run (h, [&] (int, int y0, int y1)
    {
        std::vector<std::uint8_t> a (static_cast<std::size_t> (w) * 4), b (a.size());

        for (int y = y0; y < y1; ++y)
            blur.run (source.getRowPointer (y), self.getRowPointer (y), a.data(), b.data(), w);
    }, bandsFor (h, w));

    if (! rowsBlurred)
        return false;

    // The bands here are ranges of columns. Each column is gathered into a packed line because the
    // line blurs expect adjacent pixels, then written back; bands touch different columns, so they
    // can share self.
    const bool columnsBlurred = ParallelRows::run (w, [&] (int, int x0, int x1)
    {
        const std::size_t n = static_cast<std::size_t> (h) * 4;
        std::vector<std::uint8_t> column (n), blurred (n), a (n), b (n);

        for (int x = x0; x < x1; ++x)
        {
            for (int y = 0; y < h; ++y)
                std::memcpy (column.data() + static_cast<std::size_t> (y) * 4, self.getRowPointer (y) + x * 4, 4);

            blur.run (column.data(), blurred.data(), a.data(), b.data(), h);

            for (int y = 0; y < h; ++y)
                std::memcpy (self.getRowPointer (y) + x * 4, blurred.data() + static_cast<std::size_t> (y) * 4, 4);
        }
    }, bandsFor (w, h));

    if (! columnsBlurred)
        return false;

    ParallelRows::run (h, [&] (int, int y0, int y1)
    {
        for (int y = y0; y < y1; ++y)
        {
            const std::uint8_t* __restrict s = source.getRowPointer (y);
            std::uint8_t* __restrict d = self.getRowPointer (y);

            for (int i = 0; i < w * 4; ++i)
            {
                // Source 100, blurred 80 and amount 0.5 give 110. The fraction is cut off rather
                // than rounded, amount 0 returns the source bytes exactly, and the fourth byte is
                // treated like the others.
                const double v = static_cast<double> (s[i]) + amount * (static_cast<double> (s[i]) - static_cast<double> (d[i]));
                d[i] = static_cast<std::uint8_t> (v <= 0.0 ? 0 : (v >= 255.0 ? 255 : static_cast<int> (v)));
            }
        }
    }, bandsFor (h, w));

    return true;
}
