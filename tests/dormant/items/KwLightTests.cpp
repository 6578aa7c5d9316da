/*
 * Checks lights, their direction vectors, and the shading that owns a list of them. A light stores
 * azimuth and elevation as fractions of a turn and of a quarter turn; the direction vector is
 * derived from these and not saved. The shading writes each light as a child set of its own and
 * rebuilds the list on loading. It takes lights over through unique_ptr and hands them back the
 * same way when they are removed.
 */
#include "dormant/items/KwLight.h"
#include "dormant/items/KwShading.h"

#include "imaging/pixels/PixelColour.h"
#include "support/StoredChildSets.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // The numbers are exact in binary, so they can be compared with EXPECT_EQ, and both elevation
    // modifiers differ from the 0 and 1 that a set without keys would give.
    KwLight unusualLight()
    {
        KwLight light (0.125f, 0.75f, PixelColour::pack (200, 10, 20, 30));
        light.lightType = 1;
        light.lightStrength = 0.875f;
        light.shadowColor = PixelColour::pack (100, 40, 50, 60);
        light.shadowStrength = 0.25f;
        light.shadowHeight = 12.5f;
        light.shadowRadius = 3.0f;
        light.featherDistance = 0.5f;
        light.selected = true;
        light.lightElevationLowerModifier = 0.125f;
        light.lightElevationUpperModifier = 0.875f;
        return light;
    }

    // Leaves out the direction vector, which is not stored and is compared separately with a
    // tolerance.
    void expectSameStoredValues (const KwLight& a, const KwLight& b)
    {
        EXPECT_EQ (a.lightType, b.lightType);
        EXPECT_EQ (a.azimuth, b.azimuth);
        EXPECT_EQ (a.elevation, b.elevation);
        EXPECT_EQ (a.lightColor, b.lightColor);
        EXPECT_EQ (a.lightStrength, b.lightStrength);
        EXPECT_EQ (a.shadowColor, b.shadowColor);
        EXPECT_EQ (a.shadowStrength, b.shadowStrength);
        EXPECT_EQ (a.shadowHeight, b.shadowHeight);
        EXPECT_EQ (a.shadowRadius, b.shadowRadius);
        EXPECT_EQ (a.featherDistance, b.featherDistance);
        EXPECT_EQ (a.selected, b.selected);
        EXPECT_EQ (a.lightElevationLowerModifier, b.lightElevationLowerModifier);
        EXPECT_EQ (a.lightElevationUpperModifier, b.lightElevationUpperModifier);
    }
}

TEST (KwLight, DefaultsAndRoundTrip)
{
    const KwLight fresh;
    EXPECT_EQ (fresh.azimuth, -0.375f);
    EXPECT_EQ (fresh.lightColor, PixelColour::pack (127, 255, 255, 255));
    EXPECT_EQ (fresh.shadowColor, PixelColour::pack (255, 0, 0, 0));
    // sin (pi / 4) is the height of a light halfway up, and the constructor has already computed
    // it.
    EXPECT_NEAR (fresh.direction.z, std::sin (pi / 4.0), 1e-6);

    const auto light = unusualLight();
    KwPropertySet parent;
    light.saveToSet (parent, "light0");
    EXPECT_EQ (StoredChildSets::keysOf (parent, "light0"),
               juce::StringArray ({ "lightType", "lightDirection.azimuth", "lightDirection.elevation",
                                    "lightColor.red", "lightColor.green", "lightColor.blue", "lightColor.alpha",
                                    "lightStrength", "shadowColor.red", "shadowColor.green", "shadowColor.blue",
                                    "shadowColor.alpha", "shadowStrength", "shadowHeight", "shadowRadius",
                                    "featherDistance", "selected", "lightElevationLowerModifier",
                                    "lightElevationUpperModifier" }));

    KwLight back;
    back.loadFromSet (parent, "light0");
    expectSameStoredValues (back, light);

    // A set without keys: a transparent black light of strength 0, modifiers 0 and 1.
    KwLight blank;
    // The child set exists here but is empty, which is different from a missing child: its values
    // are loaded as defaults. The upper modifier's default is 1, not 0 like the others checked
    // here.
    blank.loadFromSet (StoredChildSets::parentWith ("l", KwPropertySet()), "l");
    EXPECT_EQ (blank.lightColor, 0u);
    EXPECT_EQ (blank.lightStrength, 0.0f);
    EXPECT_EQ (blank.lightElevationLowerModifier, 0.0f);
    EXPECT_EQ (blank.lightElevationUpperModifier, 1.0f);
}

TEST (KwLight, Direction)
{
    struct Case { float azimuth, elevation, lower, upper; float x, y, z; };
    // Azimuth 0.25 is a quarter turn, pointing along y, and 0.5 points along -x. Elevation 1 is
    // straight up. In the last case the upper modifier of 2 takes an elevation of 0.5 to 1, so
    // that light also points straight up.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f, 1.0f, 0, 0, 1 },
        { 0.25f, 0.0f, 0.0f, 1.0f, 0, 1, 0 },
        { 0.5f, 0.0f, 0.0f, 1.0f, -1, 0, 0 },
        { 0.0f, 0.5f, 0.0f, 2.0f, 0, 0, 1 },       // modifiers stretch the elevation
    };

    for (const auto& c : cases)
    {
        KwLight light (c.azimuth, c.elevation, 0);
        light.lightElevationLowerModifier = c.lower;
        light.lightElevationUpperModifier = c.upper;
        // The modifiers were assigned after construction, so the direction has to be computed
        // again to take them in.
        const auto d = light.computeDirection();
        EXPECT_NEAR (d.x, c.x, 1e-6);
        EXPECT_NEAR (d.y, c.y, 1e-6);
        EXPECT_NEAR (d.z, c.z, 1e-6);
    }
}

TEST (KwLight, DirectionFromDiscPoint)
{
    struct Case { float px, py; float elevation, azimuth; };
    // The expected values fit a disc of radius sqrt (2): at 0.7071 the ratio is 0.5, acos gives 60
    // degrees, and the elevation is 2 / 3. Ratios are held at 0.99999, so the point 5 away gets
    // the same low elevation, about 0.003, as one on the rim.
    const Case cases[] = {
        { 1.4142133f, 0.0f, static_cast<float> (std::acos (0.99999) / (pi / 2)), 0.0f },
        { 0.0f, 5.0f, static_cast<float> (std::acos (0.99999) / (pi / 2)), 0.25f },
        { -0.70710665f, 0.0f, static_cast<float> (std::acos (0.5) / (pi / 2)), 0.5f },
        { 0.0f, 0.0f, 1.0f, 0.3f },     // the centre keeps the azimuth it had
    };

    for (const auto& c : cases)
    {
        // Starts at azimuth 0.3 because the centre of the disc has no direction of its own; the
        // last case expects this value back.
        KwLight light (0.3f, 0.0f, 0);
        light.setDirectionFromDiscPoint (c.px, c.py);
        EXPECT_NEAR (light.elevation, c.elevation, 1e-5) << c.px << "," << c.py;
        EXPECT_NEAR (light.azimuth, c.azimuth, 1e-6) << c.px << "," << c.py;
        EXPECT_FALSE (std::isnan (light.azimuth));
    }
}

TEST (KwShading, StoresItsLightsAndReplacesThemOnLoad)
{
    KwShading shading;
    shading.ambientLight = PixelColour::pack (10, 20, 30, 40);
    shading.caustic = 0.5f;
    shading.highlightWidth = 2.0f;
    shading.edgeIlliminate = true;
    shading.illuminateAsTranslucent = true;
    shading.addLight (std::make_unique<KwLight> (unusualLight()));
    shading.addLight (std::make_unique<KwLight> (0.1f, 0.2f, 0x12345678u));

    KwPropertySet parent;
    shading.saveToSet (parent, "shading");
    // The lights come last, one nested set each, after the count that tells loading how many to
    // look for.
    EXPECT_EQ (StoredChildSets::keysOf (parent, "shading"),
               juce::StringArray ({ "ambientLight.red", "ambientLight.green", "ambientLight.blue", "ambientLight.alpha",
                                    "caustic", "highlightWidth", "edgeIlliminate", "illuminateAsTranslucent",
                                    "lightCount", "light0", "light1" }));

    // Loaded into a shading that had three lights: two remain, in order, directions computed.
    KwShading other;
    for (int i = 0; i < 3; ++i)
        other.addLight (std::make_unique<KwLight>());

    other.loadFromSet (parent, "shading");
    // ASSERT, because the lines below dereference lights 0 and 1.
    ASSERT_EQ (other.getNumLights(), 2);
    expectSameStoredValues (*other.getLight (0), *shading.getLight (0));
    expectSameStoredValues (*other.getLight (1), *shading.getLight (1));
    // The vector was not in the stored set, so a match shows that loading computes it from the
    // angles.
    EXPECT_NEAR (other.getLight (1)->direction.x, shading.getLight (1)->direction.x, 1e-6);
    EXPECT_EQ (other.ambientLight, shading.ambientLight);
    EXPECT_EQ (other.caustic, 0.5f);
    EXPECT_EQ (other.highlightWidth, 2.0f);
    EXPECT_TRUE (other.edgeIlliminate);
    EXPECT_TRUE (other.illuminateAsTranslucent);

    // A hostile count stops at the first light that is not there.
    auto child = StoredChildSets::childOf (parent, "shading");
    child.setIntValue ("lightCount", 2000000000);
    // The two lights already present are replaced, not added to, so the number stays at two.
    other.loadFromSet (StoredChildSets::parentWith ("s", child), "s");
    EXPECT_EQ (other.getNumLights(), 2);

    // A missing child set leaves the shading as it is; it does not clear the lights.
    other.loadFromSet (parent, "absent");
    EXPECT_EQ (other.getNumLights(), 2);
}

TEST (KwShading, RemovingLightsHandsThemBack)
{
    KwShading shading;
    EXPECT_TRUE (shading.clearLights().empty());

    KwLight* added[3];
    // The loop variable is a reference to the array's pointer, so the assignment fills the array.
    // addLight returns the stored light, and its address stays valid while the list changes
    // because the light is owned through a pointer.
    for (auto*& light : added)
        light = &shading.addLight (std::make_unique<KwLight>());

    auto middle = shading.removeLight (added[1]);
    EXPECT_EQ (middle.get(), added[1]);
    EXPECT_EQ (shading.getNumLights(), 2);
    // The light still exists, held by middle, but it is no longer in the list, so a second removal
    // finds nothing.
    EXPECT_EQ (shading.removeLight (added[1]), nullptr);

    // Adding puts it at the end, which gives the order 0, 2, 1 checked below.
    shading.addLight (std::move (middle));
    // The returned list now owns the lights, so the pointers in added can still be compared after
    // the shading is empty.
    const auto all = shading.clearLights();
    EXPECT_EQ (shading.getNumLights(), 0);
    ASSERT_EQ (all.size(), 3u);
    EXPECT_EQ (all[0].get(), added[0]);
    EXPECT_EQ (all[1].get(), added[2]);
    EXPECT_EQ (all[2].get(), added[1]);
}
