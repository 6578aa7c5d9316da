#include "imaging/formats/JuceImageConversion.h"

#include "imaging/pixels/PixelColour.h"

#include <gtest/gtest.h>

TEST (ImageRGBAPixelDataNoCopy, DrawsThePictureAndItsCopyIsIndependent)
{
    auto picture = KwImageRgbaBytes::create (1, 1);
    picture->setPixel (PixelColour::pack (255, 255, 0, 0), 0, 0);
    const auto* buffer = picture->getPixels();

    juce::ImagePixelData::Ptr data;
    convertToImageInPlace (*picture, data);
    ASSERT_NE (data, nullptr);
    const int referencesWhileWrapped = picture->getReferenceCount();
    EXPECT_EQ (referencesWhileWrapped, 2);   // the wrapper retains the picture

    // Drawn through the wrapper, the picture comes out red.
    juce::Image wrapped (data);
    juce::Image canvas (juce::Image::ARGB, 3, 3, true);
    {
        juce::Graphics g (canvas);
        g.drawImageAt (wrapped, 1, 1);
    }
    EXPECT_EQ (canvas.getPixelAt (1, 1), juce::Colours::red);
    EXPECT_EQ (canvas.getPixelAt (0, 0).getAlpha(), 0);

    // Painting a framework copy leaves the wrapped buffer alone.
    auto copy = wrapped.createCopy();
    {
        juce::Graphics g (copy);
        g.fillAll (juce::Colours::blue);
    }
    EXPECT_EQ (copy.getPixelAt (0, 0), juce::Colours::blue);
    EXPECT_EQ (wrapped.getPixelAt (0, 0), juce::Colours::red);
    EXPECT_EQ (std::vector<int> (buffer, buffer + 4), (std::vector<int> { 0, 0, 255, 255 }));

    // Painting the wrapper itself does reach the buffer, in place.
    {
        juce::Graphics g (wrapped);
        g.fillAll (juce::Colours::white);
    }
    EXPECT_EQ (std::vector<int> (buffer, buffer + 4), (std::vector<int> { 255, 255, 255, 255 }));

    wrapped = {};
    data = nullptr;
    EXPECT_EQ (picture->getReferenceCount(), 1);
}
