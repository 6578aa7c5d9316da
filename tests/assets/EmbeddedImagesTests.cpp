/*
 * Checks the embedded pictures and named resources by comparing registry order, leading bytes,
 * decoded sizes and lookups by name with fixed values. Pictures are registered once for the suite,
 * and the tests then read that shared registry. Raw entries go through a signature check and the
 * image cache, while the size test asks for images by name. Registration has to come first, since
 * the tests rely on its 665 entries being present.
 */
#include "assets/EmbeddedImages.h"
#include "imaging/embedded/ImageResourceRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>

// The pictures the build draws and embeds: all of them registered once, in their fixed order,
// each one a picture the framework's image cache decodes, at the size the interface expects.

namespace
{
    class EmbeddedImages : public ::testing::Test
    {
    protected:
        // Googletest calls this once, before it builds the first fixture object, so the registry
        // is filled before a test body runs or the juce member exists.
        static void SetUpTestSuite() { registerEmbeddedImages(); }

        juce::ScopedJuceInitialiser_GUI juce;   // the image cache runs a timer
    };

    bool startsWith (const void* data, int byteCount, const char* signature, int length)
    {
        // The null and length tests come first, so memcmp never reads past a block shorter than
        // the signature; a 2-byte block checked for 3 bytes gives false.
        return data != nullptr && byteCount >= length && std::memcmp (data, signature, (size_t) length) == 0;
    }

    // The literals also carry a terminating zero, so callers pass the signature length, 8 here and
    // 3 for the JPEG one, instead of sizeof.
    const char pngSignature[] = "\x89PNG\r\n\x1a\n";
    const char jpegSignature[] = "\xff\xd8\xff";
}

TEST_F (EmbeddedImages, RegistryListsEveryPictureOnceInOrder)
{
    registerEmbeddedImages();   // a second start-up call changes nothing
    const auto& registry = getImageResourceRegistry();

    // Stops the test on a wrong count, because index 664 below is valid only with 665 entries.
    ASSERT_EQ (registry.size(), 665);
    EXPECT_EQ (registry.getEntry (0).name, "ui_arrow-right");
    EXPECT_EQ (registry.getEntry (645).name, "doc_shadow-low-R");        // last interface picture
    EXPECT_EQ (registry.getEntry (646).name, "align_center");            // entry 647: first text-tool picture
    EXPECT_EQ (registry.getEntry (664).name, "tool_text_wrap");

    std::set<juce::String> names;
    for (int i = 0; i < registry.size(); ++i)
        EXPECT_TRUE (names.insert (registry.getEntry (i).name).second) << registry.getEntry (i).name;

    // Spellings are the program's own, spaces included.
    for (auto* odd : { "icon_tab_selection 2", "icon_tab_spotlight _active", "crop-circle-u.r", "tool_diagnol" })
        EXPECT_NE (registry.find (odd).data, nullptr) << odd;
}

TEST_F (EmbeddedImages, EveryPictureDecodesThroughTheImageCache)
{
    const auto& registry = getImageResourceRegistry();
    const std::set<juce::String> jpegs { "segment-button", "segment-button-pressed",
                                         "Tavrel_Wizard_Page_1_Phone", "Tavrel_Wizard_Page_1" };
    for (int i = 0; i < registry.size(); ++i)
    {
        const auto e = registry.getEntry (i);
        if (jpegs.count (e.name) != 0)
            EXPECT_TRUE (startsWith (e.data, e.byteCount, jpegSignature, 3)) << e.name;
        else
            EXPECT_TRUE (startsWith (e.data, e.byteCount, pngSignature, 8)) << e.name;

        const auto image = juce::ImageCache::getFromMemory (e.data, e.byteCount);
        ASSERT_TRUE (image.isValid()) << e.name;
        EXPECT_GT (image.getWidth(), 0) << e.name;
        EXPECT_GT (image.getHeight(), 0) << e.name;
    }
}

TEST_F (EmbeddedImages, PicturesHaveTheSizesTheInterfaceDrawsThemAt)
{
    // Sizes are in picture pixels. Where a shown size is noted, the picture has twice as many
    // pixels each way, such as 40 x 40 for 20 x 20.
    const struct { const char* name; int width, height; } cases[] = {
        { "ui_slider_thumb_phone", 38, 38 },
        { "check_box_square_inactive", 32, 32 },
        { "check_box_square_active", 32, 32 },
        { "butn_tool", 102, 60 },
        { "butn_tool-down", 102, 60 },
        { "Button_Cyan_Left", 12, 54 },
        { "Button_Cyan_Center_Active", 12, 54 },
        { "bar_top-shadow", 82, 16 },
        { "crop-circle-l.r", 40, 40 },        // shown 20 x 20
        { "butn_close", 46, 46 },             // shown 23 x 23
        { "butn_blu-dialog-r", 194, 62 },     // the alert button is half of it, 97 x 31
        { "activity-window_small", 300, 40 },
        { "align_left", 32, 32 },             // shown 16 x 16
        { "butn_calender", 50, 40 },          // shown 25 x 20
        { "layer_show", 40, 40 },
    };
    for (const auto& c : cases)
    {
        const auto image = getInterfaceImage (c.name);
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
    }

    EXPECT_FALSE (getInterfaceImage ("no_such_picture").isValid());
    EXPECT_FALSE (getInterfaceImage ({}).isValid());
}

TEST_F (EmbeddedImages, NamedResourcesHoldTheApplicationIcon)
{
    int count = 0;
    const void* icon = lookupEmbeddedResource ("icon_png", count);
    ASSERT_NE (icon, nullptr);
    EXPECT_TRUE (startsWith (icon, count, pngSignature, 8));
    const auto image = juce::ImageCache::getFromMemory (icon, count);
    EXPECT_EQ (image.getWidth(), 512);
    EXPECT_EQ (image.getHeight(), 512);

    const void* plist = lookupEmbeddedResource ("Morvane_entitlements", count);
    ASSERT_NE (plist, nullptr);
    EXPECT_TRUE (startsWith (plist, count, "<?xml", 5));
    // The length comes from count, so the text needs no terminating zero, and trimEnd lets a final
    // line break follow the closing tag.
    EXPECT_TRUE (juce::String::fromUTF8 (static_cast<const char*> (plist), count).trimEnd().endsWith ("</plist>"));

    // Matching is on the whole name and case-sensitive: a prefix, an empty name and a changed
    // capital all find nothing.
    for (auto* unknown : { "icon_poH", "icon", "", "Icon_png" })
    {
        // Starts from -1 so that the 0 checked below can only come from the lookup writing the
        // count on a failed search.
        count = -1;
        EXPECT_EQ (lookupEmbeddedResource (unknown, count), nullptr) << unknown;
        EXPECT_EQ (count, 0) << unknown;
    }

    // The registry holds only pictures; the named resources live in their own table.
    EXPECT_EQ (getImageResourceRegistry().find ("icon_png").data, nullptr);
}
