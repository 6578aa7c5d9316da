/*
 * Checks that a stroke, its points plus colour, opacity, diameter, softness and style, survives
 * being stored in a property set and read back. saveToSet puts the whole stroke as one text value
 * under a key of the parent set, and loadFromSet reverses that. Inside it the points are a single
 * text, written by writePointList and read by readPointList. The reader also takes an untagged
 * binary layout and an XML list, and damaged input must yield the complete points it holds or
 * none.
 */
#include "imaging/brushes/KwStroke.h"

#include "imaging/brushes/PointListBlob.h"
#include "imaging/pixels/PixelColour.h"
#include "imaging/stored/MemoryBlockText.h"
#include "support/StoredChildSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
    // Writes the ints first and then the floats, four bytes each and little-endian, so a test can
    // lay out a point list by hand, including counts that do not match the data.
    juce::String blobText (std::initializer_list<std::int32_t> ints, std::initializer_list<float> floats)
    {
        juce::MemoryOutputStream out;

        for (auto i : ints)
            out.writeInt (i);

        for (auto f : floats)
            out.writeFloat (f);

        return MemoryBlockText::encode (out.getData(), out.getDataSize());
    }

    std::vector<KwStrokePoint> read (const juce::String& text)
    {
        std::vector<KwStrokePoint> points { KwStrokePoint (9, 9) };   // the reader empties it first
        readPointList (text, points);
        return points;
    }
}

TEST (KwStroke, ConstructionTakesThePointsAndTheDefaultOpacity)
{
    // The constructor empties the caller's vector, so this list cannot be used again after the
    // stroke is made.
    std::vector<KwStrokePoint> points { { 1, 2 }, { 3, 4 } };
    // The default is shared by later strokes and read at construction. It is put back right after
    // the stroke is made, so other tests see 1 and this stroke keeps 0.25.
    KwStroke::setDefaultOpacity (0.25f);
    KwStroke stroke (points, PixelColour::pack (255, 1, 2, 3));
    KwStroke::setDefaultOpacity (1.0f);

    EXPECT_TRUE (points.empty());
    EXPECT_EQ (stroke.points.size(), 2u);
    EXPECT_EQ (stroke.opacity, 0.25f);
    EXPECT_EQ (stroke.strokeStyle, 0);
    EXPECT_EQ (stroke.color, PixelColour::pack (255, 1, 2, 3));
    EXPECT_EQ (KwStroke().opacity, 1.0f);
}

TEST (KwStroke, RoundTripKeepsEveryValueInKeyOrder)
{
    // The second point is wide of the first and has zeros in its last three fields. 1e-3f has no
    // exact binary form, so the exact comparison below needs the very same float to come back.
    std::vector<KwStrokePoint> points { { 1.5f, -2.25f, 0.75f, 0.125f, -3.0f, 1e-3f }, { 1000.0f, 0.0f, 1.0f, 0, 0, 0 } };
    KwStroke stroke (points, PixelColour::pack (200, 10, 20, 30));
    // 0.375, 61.5 and 0.25 are exact in binary and short in decimal, so comparing them with
    // EXPECT_EQ is fair.
    stroke.opacity = 0.375f;
    stroke.diameter = 61.5f;
    stroke.softness = 0.25f;
    stroke.strokeStyle = 1;

    KwPropertySet parent;
    stroke.saveToSet (parent, "stroke0");

    // Compares the order as well as the names, so adding or moving a key in saveToSet shows up
    // here.
    EXPECT_EQ (StoredChildSets::keysOf (parent, "stroke0"),
               juce::StringArray ({ "mLine", "mColor.red", "mColor.green", "mColor.blue", "mColor.alpha",
                                    "mOpacity", "mDiameter", "mSoftness", "strokeStyle" }));
    EXPECT_FALSE (parent.getValue ("stroke0").containsChar ('\n'));

    KwStroke back;
    back.loadFromSet (parent, "stroke0");
    EXPECT_EQ (back.points, stroke.points);
    EXPECT_EQ (back.color, stroke.color);
    EXPECT_EQ (back.opacity, 0.375f);
    EXPECT_EQ (back.diameter, 61.5f);
    EXPECT_EQ (back.softness, 0.25f);
    EXPECT_EQ (back.strokeStyle, 1);
}

TEST (KwStroke, MissingKeysTakeDefaultsAndMissingValueChangesNothing)
{
    KwPropertySet child;
    child.setStringValue ("mLine", writePointList ({ { 7, 8 } }));
    const auto parent = StoredChildSets::parentWith ("s", child);

    KwStroke stroke;
    // Colour and opacity start away from their defaults, which proves that loading writes the
    // default for a missing key and does not just leave the field alone.
    stroke.color = 0;
    stroke.opacity = 0.1f;
    stroke.loadFromSet (parent, "s");
    EXPECT_EQ (stroke.points, std::vector<KwStrokePoint> ({ { 7, 8 } }));
    EXPECT_EQ (stroke.color, PixelColour::pack (255, 255, 255, 255));
    EXPECT_EQ (stroke.opacity, 1.0f);
    EXPECT_EQ (stroke.diameter, 50.0f);
    EXPECT_EQ (stroke.softness, 1.0f);
    EXPECT_EQ (stroke.strokeStyle, 0);

    KwPropertySet other;
    other.setStringValue ("broken", "<plist><dict>");
    // "absent" has no value at all and "broken" holds XML that ends too early. Both must leave the
    // stroke as it was; 12 differs from the default 50, so a reset would show.
    for (const char* key : { "absent", "broken" })
    {
        stroke.diameter = 12.0f;
        stroke.loadFromSet (other, key);
        EXPECT_EQ (stroke.diameter, 12.0f) << key;
        EXPECT_EQ (stroke.points.size(), 1u) << key;
    }
}

TEST (KwStroke, EmptyStrokeStoresTheEightByteHeader)
{
    // The number before the full stop is the byte count: two 4-byte ints and no point data after
    // them.
    EXPECT_EQ (writePointList ({}), "8.BD.........");

    KwStroke empty;
    KwPropertySet parent;
    empty.saveToSet (parent, "k");
    EXPECT_EQ (StoredChildSets::childOf (parent, "k").getValue ("mLine"), "8.BD.........");
    EXPECT_TRUE (read ("8.BD.........").empty());
}

TEST (KwStroke, PointListReaderForms)
{
    // The untagged and XML forms carry x and y only, so their other fields must equal those of a
    // point made from two coordinates. The tagged form carries six floats.
    const KwStrokePoint p0 (1.5f, 2.5f), p1 (-3.0f, 4.0f);
    const KwStrokePoint tagged0 (1, 2, 0.5f, 0.25f, 0.125f, 8.0f);

    // The XML form numbers its points in the key names and keeps the count separately, so the two
    // can disagree, as a case below does.
    juce::String xmlCount2;
    {
        KwPropertySet old;
        old.setIntValue ("Count", 2);
        old.setStringValue ("Item=0ValueX", "1.5");
        old.setStringValue ("Item=0ValueY", "2.5");
        old.setStringValue ("Item=1ValueX", "-3");
        old.setStringValue ("Item=1ValueY", "4");
        xmlCount2 = old.createPlistXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    }

    struct Case { const char* name; juce::String text; std::vector<KwStrokePoint> expected; };
    // Tagged rows start with 258 and a count, then 24 bytes per point; untagged rows start with
    // the count, then 8 bytes per point. The smaller of the count and the complete points wins: a
    // count of 3 over 32 bytes gives one point with 8 bytes dropped, and 5 over 12 bytes gives one
    // with 4 dropped. A huge count must not decide how much is reserved or looped over.
    const Case cases[] = {
        { "tagged", blobText ({ 258, 1 }, { 1, 2, 0.5f, 0.25f, 0.125f, 8.0f }), { tagged0 } },
        { "tagged, bytes after the points", blobText ({ 258, 1 }, { 1, 2, 0.5f, 0.25f, 0.125f, 8.0f, 99, 99 }), { tagged0 } },
        { "untagged", blobText ({ 2 }, { 1.5f, 2.5f, -3.0f, 4.0f }), { p0, p1 } },
        { "XML Count=2", xmlCount2, { p0, p1 } },
        { "XML Count past its items", "<plist><dict><key>Count</key><string>2000000000</string>"
                                      "<key>Item=0ValueX</key><string>1.5</string></dict></plist>", { { 1.5f, 0.0f } } },
        { "empty", "", {} },
        { "no full stop", "garbage", {} },
        { "truncated tagged", blobText ({ 258, 3 }, { 1, 2, 0.5f, 0.25f, 0.125f, 8.0f, 5, 6 }), { tagged0 } },
        { "truncated untagged", blobText ({ 5 }, { 1.5f, 2.5f, -3.0f }), { p0 } },
        { "shorter than a count", MemoryBlockText::encode ("\x02\x01", 2), {} },
        { "-1.AAAA", "-1.AAAA", {} },
        { "2000000000.A", "2000000000.A", {} },
        { "negative count", blobText ({ 258, -4 }, { 1, 2, 3, 4, 5, 6 }), {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (read (c.text), c.expected) << c.name;
}

TEST (KwStroke, RescaleStretchesPointsAndDiameterAndIgnoresZeroSizes)
{
    std::vector<KwStrokePoint> points { { 10, 20 }, { 30, 5 } };
    KwStroke stroke (points, 0);
    stroke.diameter = 40.0f;
    // The new size comes first, then the old one. The factors are 200 / 100 = 2 across and 50 /
    // 100 = 0.5 down, so (10, 20) becomes (20, 10). The diameter follows the horizontal factor: 40
    // x 2 = 80.
    stroke.rescale ({ 200, 50 }, { 100, 100 });
    EXPECT_EQ (stroke.points, std::vector<KwStrokePoint> ({ { 20, 10 }, { 60, 2.5f } }));
    EXPECT_EQ (stroke.diameter, 80.0f);

    const auto before = stroke.points;
    // An old size of 0 on either axis would mean dividing by zero. The whole call is dropped, even
    // though the other axis has a usable factor.
    stroke.rescale ({ 200, 50 }, { 0, 100 });
    stroke.rescale ({ 200, 50 }, { 100, 0 });
    EXPECT_EQ (stroke.points, before);
    EXPECT_EQ (stroke.diameter, 80.0f);
}
