// Stored forms of the painting data items. The first byte picks the reader (its value modulo 10):
// 0 stroke, 1 hand-tint stroke, 2 segment, 3 crease, 4 light, 5 shading, 6 placement: the rest is
// the text stored under the item's key (one-line plist XML of its child set), loaded into a
// record, written back and loaded again (a loaded shading then casts shadows over and lights a
// small relief with whatever lights it read);
// 7 point list and 8 diameter list: the rest is the blob's bytes, encoded as stored text first;
// 9 point list: the rest is the stored text itself (any of its three forms).
#include "FuzzTarget.h"

#include "dormant/items/KwCreaseData.h"
#include "dormant/items/KwHandTintStroke.h"
#include "dormant/items/KwLight.h"
#include "dormant/items/KwPlacement.h"
#include "dormant/items/KwSegment.h"
#include "dormant/items/KwShading.h"
#include "imaging/brushes/KwStroke.h"
#include "imaging/brushes/PointListBlob.h"
#include "imaging/stored/MemoryBlockText.h"
#include "imaging/stored/XmlText.h"

#include <cstddef>
#include <cstdint>

namespace
{
    /** Loads the item from the parent, stores it again and loads that into a fresh item. */
    template <class Item, class Load, class Save>
    void roundTrip (const KwPropertySet& parent, Load&& load, Save&& save)
    {
        Item item;
        load (item, parent);

        KwPropertySet again;
        save (item, again);

        Item reloaded;
        load (reloaded, again);
    }

    /** Shadows and lighting of a 12 x 9 picture over a small plateau with the shading's lights. */
    void lightSmallSurface (KwShading& shading)
    {
        KwFloatMap heights (12, 9), base (12, 9);

        for (int y = 2; y < 7; ++y)
            for (int x = 4; x < 8; ++x)
                heights.getRowPointer (y)[x] = 3.0f;

        KwImageRgbaBytes picture (12, 9);
        picture.fill (0xff808080u);
        shading.pictureWidth = 12.0f;
        shading.pictureHeight = 9.0f;
        shading.castShadows (picture, heights, base, 1.0f, nullptr);

        KwShadingSurface surface;
        surface.shininess = 4.0f;
        surface.specularFactor = 0.5f;
        surface.specularStrength = 0.5f;
        surface.refractionStrength = 0.5f;
        shading.lightSurface (&picture, picture, nullptr, heights, surface, 1.0f, picture.getFullRect());
    }

    template <class Item>
    void plainRoundTrip (const KwPropertySet& parent)
    {
        roundTrip<Item> (parent,
                         [] (Item& item, const KwPropertySet& set) { item.loadFromSet (set, "item"); },
                         [] (const Item& item, KwPropertySet& set) { item.saveToSet (set, "item"); });
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;

    const int reader = data[0] % 10;
    const auto* rest = reinterpret_cast<const char*> (data + 1);
    const auto restSize = size - 1;

    if (reader == 7 || reader == 8)
    {
        const auto text = MemoryBlockText::encode (rest, restSize);
        std::vector<KwStrokePoint> points;
        std::vector<float> diameters;

        if (reader == 7)
            readPointList (text, points);
        else
            readDiameterList (text, diameters);

        return 0;
    }

    // Stored values reach the readers only after the plist reader has checked their UTF-8.
    if (! XmlText::isValidUtf8 (rest, restSize))
        return 0;

    const auto text = juce::String::fromUTF8 (rest, static_cast<int> (restSize));

    if (reader == 9)
    {
        std::vector<KwStrokePoint> points;
        readPointList (text, points);
        return 0;
    }

    KwPropertySet parent;
    parent.setStringValue ("item", text);

    switch (reader)
    {
        case 0: plainRoundTrip<KwStroke> (parent); break;
        case 1: plainRoundTrip<KwHandTintStroke> (parent); break;
        case 2: plainRoundTrip<KwSegment> (parent); break;

        case 3:
            roundTrip<KwCreaseData> (parent,
                                     [] (KwCreaseData& c, const KwPropertySet& set)
                                     {
                                         c.loadFromSet (set, "item");
                                         configureCreaseNoise (c, { { 0, 0 }, { 10, 5 } });
                                         c.noise.sample (3.5f, 7.25f);
                                     },
                                     [] (const KwCreaseData& c, KwPropertySet& set) { c.saveToSet (set, "item"); });
            break;

        case 4:
            roundTrip<KwLight> (parent,
                                [] (KwLight& l, const KwPropertySet& set) { l.loadFromSet (set, "item"); l.updateDirection(); },
                                [] (const KwLight& l, KwPropertySet& set) { l.saveToSet (set, "item"); });
            break;

        case 5:
        {
            KwShading shading;
            shading.loadFromSet (parent, "item");
            KwPropertySet again;
            shading.saveToSet (again, "item");
            shading.loadFromSet (again, "item");
            lightSmallSurface (shading);
            break;
        }

        case 6:
            for (int mode : { 0, 1 })
                roundTrip<KwPlacement> (parent,
                                        [mode] (KwPlacement& p, const KwPropertySet& set)
                                        {
                                            p.loadFromSet (set, "item", { 1501, 1001 }, mode);
                                            p.quadCoverage (700, 500);
                                            p.boundingBox();
                                        },
                                        [mode] (const KwPlacement& p, KwPropertySet& set) { p.saveToSet (set, "item", { 1501, 1001 }, mode); });
            break;

        default:
            break;
    }

    return 0;
}
