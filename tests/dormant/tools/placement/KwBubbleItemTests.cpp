/*
 * Checks the caption side of a bubble item: its storage under property keys, its option panel,
 * copying, and the pixels its text leaves on a picture. The drawing tests start from a plain white
 * picture, give the item a text box, and measure what is no longer white, so they need no
 * reference images and work with whatever fonts are installed. Setting the text or the alignment
 * already redraws the image; renderBubble() is called directly where no such setter follows.
 * Changes made through the panel arrive by the message loop, so that test waits for them.
 */
#include "dormant/tools/placement/KwBubbleItem.h"
#include "dormant/tools/widgets/KwComboBox.h"
#include "widgets/KwThreeImageButton.h"

#include <gtest/gtest.h>

namespace
{
    /** Runs the message loop until done() holds or a second has passed. */
    template <class Condition>
    bool waitFor (Condition done)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 1000;
        while (! done() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        // Asks once more after the loop, so a condition met by the last batch of messages still
        // counts even if the time has run out.
        return done();
    }

    KwRef<KwImageRgbaBytes> whitePicture (int w, int h)
    {
        auto p = KwRef<KwImageRgbaBytes>::adopt (new KwImageRgbaBytes (w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p->setPixel (0xffffffffu, x, y);
        return p;
    }

    /** The smallest rectangle holding every pixel that is not opaque white (empty when none). */
    juce::Rectangle<int> inkExtent (const KwImageRgbaBytes& picture)
    {
        // The edges start reversed, so the first inked pixel sets all four. Without ink, right
        // stays -1 and the result is an empty rectangle whose x is the picture's width, which lets
        // a caller test getX() against the width. The + 1 makes the far edges exclusive: a single
        // pixel at (5, 7) gives x 5, y 7, width 1, height 1.
        int left = picture.getWidth(), right = -1, top = picture.getHeight(), bottom = -1;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                if (picture.getPixel (x, y) != 0xffffffffu)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }
        return right < 0 ? juce::Rectangle<int> (picture.getWidth(), 0, 0, 0)
                         : juce::Rectangle<int>::leftTopRightBottom (left, top, right + 1, bottom + 1);
    }
}

TEST (KwBubbleItem, CaptionFontAlignmentAndColourRoundTripUnderTheirKeys)
{
    KwBubbleItem bubble;
    bubble.setText ("Hello there");
    bubble.setAlignmentMode (2);
    // Four different values, so two channels swapped on the way through the set would show.
    bubble.setTextColour ({ 200, 10, 20, 30 });
    bubble.setFontIndex (KwBubbleItem::getFonts().size() > 1 ? 1 : 0);

    KwPropertySet set;
    bubble.saveItem (set);
    const auto keys = set.getAllKeys();
    // Keys up to and including isFreeFormAspect are cut off, leaving the caption's own in their
    // stored order. If that key were absent the result would be empty and the comparison would
    // fail.
    EXPECT_EQ (keys.joinIntoString (",").fromFirstOccurrenceOf ("isFreeFormAspect,", false, false),
               "currentSelectedFont,alignmentMode,text,textColorRed,textColorGreen,textColorBlue,textColorAlpha");

    KwBubbleItem loaded;
    loaded.load (set);
    EXPECT_EQ (loaded.getText(), "Hello there");
    EXPECT_EQ (loaded.getFontIndex(), bubble.getFontIndex());
    EXPECT_EQ (loaded.getAlignmentMode(), 2);
    EXPECT_EQ (loaded.getTextColour(), (KwArgbBytes { 200, 10, 20, 30 }));
    EXPECT_EQ (loaded.getTypeName(), "BubbleItem");
}

TEST (KwBubbleItem, AStoredFontThisMachineLacksLoadsAsTheFirst)
{
    // One index lies past the end of the font list and one below zero. The set holds no other key,
    // so loading also has to cope with missing values.
    for (int stored : { 99999, -5 })
    {
        KwPropertySet set;
        set.setIntValue ("currentSelectedFont", stored);
        KwBubbleItem bubble;
        bubble.setPicture (whitePicture (40, 20), true);
        bubble.textBox = { 0, 0, 39, 19 };
        bubble.load (set);
        EXPECT_EQ (bubble.getFontIndex(), 0);
        bubble.renderBubble();
        EXPECT_NE (bubble.getImage(), nullptr);
    }
}

TEST (KwBubbleItem, TheEditorDropsLineBreaksAndTheDateButtonInsertsMonthDayYear)
{
    KwBubbleItem bubble;
    // A fixed clock makes the inserted date predictable. Months count from 0 in juce::Time, so
    // month 2 is written as 3, and neither number is padded with a zero.
    bubble.clock = [] { return juce::Time (2019, 2, 7, 12, 0); };   // 7 March 2019
    bubble.buildOptionPanel();
    auto* editor = bubble.getTextEditor();
    ASSERT_NE (editor, nullptr);

    // The editor reports its change in a later message, after which both the caption and the
    // editor's own text must have lost the line break.
    editor->setText ("a\r\nb", true);
    EXPECT_TRUE (waitFor ([&] { return bubble.getText() == "ab"; }));
    EXPECT_TRUE (waitFor ([&] { return editor->getText() == "ab"; }));

    editor->setText ({}, true);
    // The empty text has to reach the bubble first; otherwise the date could be added to "ab".
    waitFor ([&] { return bubble.getText().isEmpty(); });
    bubble.getDateButton()->triggerClick();
    EXPECT_TRUE (waitFor ([&] { return bubble.getText() == "3-7-2019"; })) << bubble.getText();

    // A cleared font choice keeps the font.
    const int font = bubble.getFontIndex();
    bubble.getFontComboBox()->setSelectedId (0, juce::sendNotificationSync);
    EXPECT_EQ (bubble.getFontIndex(), font);
}

TEST (KwBubbleItem, ACloneKeepsItsOwnCaptionAndTakesAlignmentTextBoxAndPicture)
{
    KwBubbleItem source;
    source.setPicture (whitePicture (60, 30), true);
    source.textBox = { 2, 3, 50, 25 };
    // The check below only asks that the two captions differ, so this has to be a text that a new
    // item would not start with.
    source.setText ("Not one of the eight");
    source.setAlignmentMode (0);
    source.renderBubble();

    auto clone = source.createInstance();
    clone->copyFrom (source);
    auto& copy = dynamic_cast<KwBubbleItem&> (*clone);

    EXPECT_NE (copy.getText(), source.getText());
    EXPECT_EQ (copy.getAlignmentMode(), 0);
    EXPECT_EQ (copy.textBox, source.textBox);
    ASSERT_NE (copy.getImage(), nullptr);
    // Different pointers with the same width: the copy holds an image of its own and does not
    // share the source's.
    EXPECT_NE (copy.getImage(), source.getImage());
    EXPECT_EQ (copy.getImage()->getWidth(), 60);
}

TEST (KwBubbleItem, EveryRandomFontPickDrawsTheCaption)
{
    // Wherever the random value lands (a symbol font among them on many machines), the font it
    // picks draws letters.
    const auto& fonts = KwBubbleItem::getFonts();
    for (int start = 0; start < fonts.size(); ++start)
    {
        // Spreads the values evenly over the range: five fonts give 0, 0.25, 0.5, 0.75 and 1. The
        // last is cut to 0.9999 below, which keeps the value under 1.
        const float random = fonts.size() > 1 ? (float) start / (float) (fonts.size() - 1) : 0.0f;
        const int index = KwBubbleItem::fontIndexFor (juce::jmin (random, 0.9999f));
        ASSERT_TRUE (juce::isPositiveAndBelow (index, fonts.size()));

        KwBubbleItem bubble;
        bubble.setPicture (whitePicture (300, 100), true);
        bubble.textBox = { 0, 0, 299, 99 };
        bubble.setFontIndex (index);
        bubble.setText ("Hi");
        // Relies on inkExtent() answering x = 300, the picture's width, when nothing was drawn.
        EXPECT_LT (inkExtent (*bubble.getImage()).getX(), 300) << "nothing drawn in " << fonts[index] << " (picked from " << fonts[start] << ")";
    }
}

TEST (KwBubbleItem, AlignmentTwoInksOnlyTheRightPart)
{
    if (KwBubbleItem::getFonts().isEmpty())
        GTEST_SKIP() << "no installed fonts";

    // The same caption in the same font under the three alignments: the ink moves as a block,
    // the centred one half as far as the right-aligned one, all from the same top.
    KwBubbleItem bubble;
    bubble.setPicture (whitePicture (600, 200), true);
    bubble.textBox = { 0, 0, 599, 199 };
    bubble.setFontIndex (KwBubbleItem::fontIndexFor (0.0f));
    bubble.setText ("Hi");

    juce::Rectangle<int> ink[3];
    for (int mode = 0; mode < 3; ++mode)
    {
        bubble.setAlignmentMode (mode);
        ASSERT_NE (bubble.getImage(), nullptr);
        ink[mode] = inkExtent (*bubble.getImage());
        ASSERT_FALSE (ink[mode].isEmpty()) << "alignment " << mode << " drew nothing";
    }

    // For ink w wide in the 540 pixel text area the shift is about 540 - w: 40 pixels of ink would
    // move by 500, and by 250 when centred. Equal shifts of both edges show that the width stays
    // the same; the tolerance of 1 absorbs rounding.
    const int shift = ink[2].getX() - ink[0].getX();
    EXPECT_GT (shift, 0);
    EXPECT_NEAR (ink[2].getRight() - ink[0].getRight(), shift, 1);
    EXPECT_NEAR (ink[1].getX() - ink[0].getX(), shift / 2, 1);
    EXPECT_EQ (ink[0].getY(), ink[2].getY());
    EXPECT_EQ (ink[1].getY(), ink[2].getY());
    // The text area is the box less 5 % on each side (x 30 to 570).
    EXPECT_GE (ink[0].getX(), 25);
    // The bounds leave a little slack around 30 and 570 because a glyph's ink need not start or
    // end exactly at its layout edge.
    EXPECT_LE (ink[2].getRight(), 571);

    KwBubbleItem empty;   // no text box: no caption, no crash
    empty.setPicture (whitePicture (10, 10), true);
    empty.renderBubble();
    EXPECT_EQ (empty.getImage()->getPixel (5, 5), 0xffffffffu);
}
