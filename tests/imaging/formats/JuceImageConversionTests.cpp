/*
 * Pins down how pixels pass between the program's own pictures, with plain colours, and framework
 * images, whose ARGB pixels are premultiplied and lie in memory as blue, green, red, alpha. Whole
 * pictures go out through toImage, parts of them through copyRectToImage, which rounds
 * differently, and convertToImageInPlace rewrites the picture's own buffer. The way back is the
 * constructor that takes a framework image. Expected values are exact bytes, so a change of
 * rounding in any of these paths shows up here.
 */
#include "imaging/formats/JuceImageConversion.h"
#include "imaging/formats/PngFormat.h"

#include "CodecTestHelpers.h"

#include <gtest/gtest.h>

using namespace CodecTestHelpers;

namespace
{
    KwRef<KwImageRgbaBytes> picture (int w, int h, std::initializer_list<std::uint32_t> pixels)
    {
        return TestPictures::makeFromPixels (w, h, pixels);
    }

    /** The four memory bytes of a framework ARGB pixel. */
    std::array<int, 4> bytesAt (const juce::Image& image, int x, int y)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        const auto* p = data.getPixelPointer (x, y);
        return { p[0], p[1], p[2], p[3] };
    }
}

TEST (JuceImageConversion, PremultipliesWithTheFloatFactorEqualToIntegerTruncation)
{
    // Every alpha and colour value: int(c x (a / 255.0f)) is c x a / 255, truncated.
    KwImageRgbaBytes all (256, 256);

    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            all.setPixel (PixelColour::pack ((std::uint8_t) a, (std::uint8_t) c, (std::uint8_t) c, (std::uint8_t) c), c, a);

    juce::Image image;
    toImage (all, image);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

    // Alpha is the row and colour the column, as filled above; byte 2 of a pixel is its red.
    for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c)
            ASSERT_EQ (data.getPixelPointer (c, a)[2], c * a / 255) << "a " << a << " c " << c;

    auto one = picture (1, 1, { PixelColour::pack (128, 255, 0, 0) });
    toImage (*one, image);
    EXPECT_EQ (bytesAt (image, 0, 0), (std::array<int, 4> { 0, 0, 128, 128 }));
}

TEST (JuceImageConversion, FromFrameworkPicturesOfEveryFormat)
{
    juce::Image argb (juce::Image::ARGB, 4, 1, true);
    {
        juce::Image::BitmapData data (argb, juce::Image::BitmapData::writeOnly);
        const std::uint8_t pixels[4][4] = { { 0, 0, 100, 128 }, { 0, 0, 200, 128 }, { 30, 20, 10, 255 }, { 9, 9, 9, 0 } };

        for (int x = 0; x < 4; ++x)
            std::memcpy (data.getPixelPointer (x, 0), pixels[x], 4);
    }

    // Reading back divides the alpha out and truncates: 100 x 255 / 128 = 199.2 gives 199. A red
    // of 200 is more than alpha 128 allows, and its 398 is held at 255. With alpha 0 there is
    // nothing to divide by, and the whole pixel becomes 0, its colour bytes dropped.
    const KwImageRgbaBytes fromArgb (argb);
    EXPECT_EQ (fromArgb.getPixel (0, 0), PixelColour::pack (128, 199, 0, 0));
    EXPECT_EQ (fromArgb.getPixel (1, 0), PixelColour::pack (128, 255, 0, 0));
    EXPECT_EQ (fromArgb.getPixel (2, 0), PixelColour::pack (255, 10, 20, 30));
    EXPECT_EQ (fromArgb.getPixel (3, 0), 0u);

    juce::Image rgb (juce::Image::RGB, 2, 1, true);
    rgb.setPixelAt (1, 0, juce::Colour (10, 20, 30));
    const KwImageRgbaBytes fromRgb (rgb);
    EXPECT_EQ (fromRgb.getPixel (1, 0), PixelColour::pack (255, 10, 20, 30));
    EXPECT_EQ (fromRgb.getPixel (0, 0), PixelColour::pack (255, 0, 0, 0));

    juce::Image grey (juce::Image::SingleChannel, 2, 1, true);
    {
        juce::Image::BitmapData data (grey, juce::Image::BitmapData::writeOnly);
        data.getPixelPointer (1, 0)[0] = 77;
    }
    // A single channel is read as an opaque grey, not as alpha.
    const KwImageRgbaBytes fromGrey (grey);
    EXPECT_EQ (fromGrey.getPixel (1, 0), PixelColour::pack (255, 77, 77, 77));

    EXPECT_FALSE (KwImageRgbaBytes (juce::Image()).isValid());
}

TEST (JuceImageConversion, AdapterCopyIsIndependentAndClonesConvertAfresh)
{
    auto source = picture (2, 2, { PixelColour::pack (255, 1, 2, 3), PixelColour::pack (255, 4, 5, 6),
                                   PixelColour::pack (0, 9, 9, 9), PixelColour::pack (255, 7, 8, 9) });
    juce::Image image;
    toImage (*source, image);
    const auto before = TestPictures::samePixels (*source, *source);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::red);
    }

    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), juce::Colours::red.getARGB());
    EXPECT_TRUE (before);
    EXPECT_EQ (source->getPixel (0, 0), PixelColour::pack (255, 1, 2, 3));

    // The copy is made from the source picture again, so it shows 1, 2, 3 and not the red painted
    // over the image. Drawing on the image is therefore not carried into its copies.
    const juce::Image clone = image.createCopy();
    EXPECT_EQ (clone.getPixelAt (0, 0).getARGB(), juce::Colour (1, 2, 3).getARGB());
    EXPECT_EQ (clone.getPixelAt (0, 1).getARGB(), 0u);
    EXPECT_EQ (clone.getFormat(), juce::Image::ARGB);
}

TEST (JuceImageConversion, PartialUpdatesClipAndUseTheirOwnRounding)
{
    auto source = picture (3, 2, { 0xFFFFFFFFu, PixelColour::pack (128, 255, 0, 0), 0u,
                                   PixelColour::pack (255, 10, 20, 30), 0xFFFFFFFFu, 0xFFFFFFFFu });
    juce::Image image (juce::Image::ARGB, 3, 2, true);

    // The rectangle is left, top, right, bottom, and the call changes it to the clipped area. Its
    // right and bottom edges are included: 1.5 reaches column 1, and 0 still covers row 0.
    KwFloatRect rect (-5.0f, -5.0f, 1.5f, 0.0f);
    copyRectToImage (*source, image, rect);
    EXPECT_EQ (rect, KwFloatRect (0.0f, 0.0f, 1.5f, 0.0f));
    // 255 x 255 + 127 = 65152, shifted right by 8, is 254, so opaque white comes out one step
    // darker than toImage would make it. Alpha is copied unchanged.
    EXPECT_EQ (bytesAt (image, 0, 0), (std::array<int, 4> { 254, 254, 254, 255 }));
    EXPECT_EQ (bytesAt (image, 1, 0), (std::array<int, 4> { 0, 0, 127, 128 }));  // (255 x 128 + 127) >> 8
    EXPECT_EQ (bytesAt (image, 0, 1), (std::array<int, 4> { 0, 0, 0, 0 }));     // outside the rectangle

    juce::Image rgb (juce::Image::RGB, 3, 2, true);
    KwFloatRect all = source->getFullRect();
    copyRectToImage (*source, rgb, all);
    EXPECT_EQ (rgb.getPixelAt (0, 0).getARGB(), 0xff000000u);                  // other formats untouched

    // A framework picture smaller than the source is written only where it exists.
    juce::Image small (juce::Image::ARGB, 1, 1, true);
    KwFloatRect big = source->getFullRect();
    copyRectToImage (*source, small, big);
    EXPECT_EQ (bytesAt (small, 0, 0), (std::array<int, 4> { 254, 254, 254, 255 }));

    auto mask = TestPictures::makeMask (3, 2, { 10, 20, 30, 40, 50, 60 });
    juce::Image fromMask;
    toImage (*mask, fromMask);
    // Mask values go to all three colours as they are, without the step down to 254 seen above,
    // and the result is opaque.
    EXPECT_EQ (bytesAt (fromMask, 2, 1), (std::array<int, 4> { 60, 60, 60, 255 }));

    juce::Image target (juce::Image::ARGB, 3, 2, true);
    // For a mask the clipped rectangle is also cut to whole numbers: 1.7 becomes 1, 0.9 and 0.2
    // become 0, and 9 is held at the last column, 2. Just columns 1 and 2 of row 0 are written.
    KwFloatRect maskRect (1.7f, 0.9f, 9.0f, 0.2f);
    copyRectToImage (*mask, target, maskRect);
    EXPECT_EQ (maskRect, KwFloatRect (1.0f, 0.0f, 2.0f, 0.0f));
    EXPECT_EQ (bytesAt (target, 1, 0), (std::array<int, 4> { 20, 20, 20, 255 }));
    EXPECT_EQ (bytesAt (target, 0, 0), (std::array<int, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ (bytesAt (target, 1, 1), (std::array<int, 4> { 0, 0, 0, 0 }));
}

TEST (JuceImageConversion, InPlaceConversionSharesTheBuffer)
{
    auto source = picture (2, 1, { PixelColour::pack (128, 255, 0, 0), PixelColour::pack (255, 1, 2, 3) });
    juce::ImagePixelData::Ptr data;
    convertToImageInPlace (*source, data);
    ASSERT_NE (data, nullptr);

    // The source's own buffer now holds premultiplied blue, green, red, alpha, so its pixels can
    // no longer be read in the picture's usual order.
    const std::uint8_t* bytes = source->getPixels();
    EXPECT_EQ (std::vector<int> (bytes, bytes + 8), (std::vector<int> { 0, 0, 128, 128, 3, 2, 1, 255 }));

    juce::Image image (data);
    image.setPixelAt (1, 0, juce::Colours::white);
    // Byte 4 starts the second pixel; it was 3 and turns 255 because the image writes straight
    // into the source's memory.
    EXPECT_EQ (bytes[4], 255);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 128);
}

TEST (JuceImageConversion, AlphaImageFromMemoryDecodesOrRefuses)
{
    PNGImageFormat png;
    juce::Image rgb (juce::Image::RGB, 2, 1, true);
    rgb.setPixelAt (0, 0, juce::Colour (30, 60, 91));
    const auto bytes = encode (png, rgb);

    auto mask = createAlphaImageFromMemory (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (mask);
    EXPECT_EQ (mask->getReferenceCount(), 1);
    // The mask takes the mean of the three colours in whole numbers: 181 / 3 = 60.
    EXPECT_EQ (mask->getRowPointer (0)[0], (30 + 60 + 91) / 3);

    const char junk[] = "not a picture, just words";
    EXPECT_EQ (createAlphaImageFromMemory (junk, sizeof (junk)), nullptr);
    EXPECT_EQ (createAlphaImageFromMemory (bytes.getData(), 4), nullptr);
    EXPECT_EQ (createAlphaImageFromMemory (nullptr, 100), nullptr);
}
