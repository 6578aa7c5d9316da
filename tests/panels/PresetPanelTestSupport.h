#pragma once

#include "WidgetTestSupport.h"

#include "imaging/formats/ImageFormats.h"
#include "layers/Layer.h"
#include "panels/PresetManagerCallback.h"
#include "support/TestFiles.h"
#include "support/TestPictures.h"

#include <cstdlib>
#include <gtest/gtest.h>

/** An opaque colour packed as the pictures store it (bytes alpha, red, green, blue in memory). */
constexpr std::uint32_t opaque (std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return (std::uint32_t) b << 24 | (std::uint32_t) g << 16 | (std::uint32_t) r << 8 | 0xffu;
}

/** What the style browser's panels ask of the controller, answered from plain fields, with the
    requests recorded.
*/
struct FakePresetHost : public PresetManagerCallback
{
    void applyPreset (const juce::String& path) override        { applied.add (path); }
    void presetsChanged (const juce::String& path) override     { changed.add (path); }
    void effectTypeChosen (int index) override                  { chosenTypes.push_back (index); }
    void showSavePresetDialog() override                        { ++saveDialogs; }
    std::vector<Layer*> getEffectPrototypes() override          { return prototypes; }
    Layer* getFirstEffectLayer() override                       { return effectLayer; }
    bool isPictureOpen() override                               { return pictureOpen; }
    juce::PropertySet* getSettings() override                   { return &settings; }
    void saveSettingsNow() override                             { ++settingsSaves; }
    juce::StringArray getCategoryNames() override               { return categoryNames; }
    void setCategoryIndex (int index, int, bool) override        { chosenCategories.push_back (index); }
    bool isLayeredMode() override                               { return layered; }

    juce::StringArray applied, changed;
    std::vector<int> chosenTypes, chosenCategories;
    juce::StringArray categoryNames;
    int saveDialogs = 0, settingsSaves = 0;
    std::vector<Layer*> prototypes;
    Layer* effectLayer = nullptr;
    bool pictureOpen = true;
    bool layered = false;
    juce::PropertySet settings;
};

/** A test with a HOME of its own (so the preset folders start empty) and the kit's pictures. */
class PresetPanelTest : public testing::Test
{
protected:
    PresetPanelTest() : oldHome (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        ::setenv ("HOME", home.get().getFullPathName().toRawUTF8(), 1);
        WidgetTest::ensureKitPictures();
    }

    ~PresetPanelTest() override { ::setenv ("HOME", oldHome.toRawUTF8(), 1); }

    juce::File presetFolder (const juce::String& effect) const
    {
        return home.get().getChildFile (".config/Morvane/EffectPresets").getChildFile (effect);
    }

    /** A small JPEG of one colour, as bytes. */
    static juce::MemoryBlock jpegBytes (std::uint32_t colour)
    {
        TestFiles::ScratchFolder scratch;
        const auto file = scratch.getChildFile ("t.jpg");
        auto picture = TestPictures::makeSolid (40, 40, colour);
        EXPECT_TRUE (writePictureToFile (*picture, {}, file).wasOk());
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** A built-in style: a plist ".pre" and, when withThumbnail, a ".jpg" of the same name. */
    static void writeStyle (const juce::File& folder, const juce::String& name, bool withThumbnail = true,
                            std::uint32_t colour = opaque (64, 128, 192))
    {
        folder.createDirectory();
        folder.getChildFile (name + ".pre").replaceWithText ("<?xml version=\"1.0\"?><plist><dict><key>k</key><string>1</string></dict></plist>");

        if (withThumbnail)
        {
            const auto bytes = jpegBytes (colour);
            folder.getChildFile (name + ".jpg").replaceWithData (bytes.getData(), bytes.getSize());
        }
    }

    /** A user preset: "VER3", the thumbnail's offset and length, a payload, then the JPEG. */
    static juce::File writeUserPreset (const juce::File& folder, const juce::String& name, std::uint32_t colour)
    {
        folder.createDirectory();
        const auto jpeg = jpegBytes (colour);
        const juce::String payload ("payload");
        juce::MemoryOutputStream out;
        out.write ("VER3", 4);
        out.writeInt (12 + (int) payload.getNumBytesAsUTF8());
        out.writeInt ((int) jpeg.getSize());
        out.write (payload.toRawUTF8(), payload.getNumBytesAsUTF8());
        out.write (jpeg.getData(), jpeg.getSize());
        const auto file = folder.getChildFile (name + ".pre");
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }

    TestFiles::ScratchFolder home;
    juce::String oldHome;
};
