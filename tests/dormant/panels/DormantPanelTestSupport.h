#pragma once

#include "widgets/DormantWidgetTestSupport.h"

#include "dormant/panels/wizards/KwDormantPanelHost.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

/** Helpers of the wizard, settings and palette panel tests. */
namespace DormantPanelTest
{
    /** A workspace controller that is also the panels' host: settings in memory, and a record of
        what the panels asked for ("save", "infoPage", "open:<address>", "rebuild", "drop:<n>").
    */
    class HostController : public DormantWidgetTest::CanvasController,
                           public KwDormantPanelHost
    {
    public:
        HostController()
        {
            canvas.setName ("GenericAppDocument");
            workspace.setBounds (0, 0, 1000, 700);
        }

        juce::PropertySet* getPanelSettings() override { return &settings; }
        void savePanelSettings() override { requests.push_back ("save"); }
        juce::String getPanelApplicationName() override { return "Morvane"; }
        void showProductInfoPage() override { requests.push_back ("infoPage"); }
        void openWebAddress (const juce::String& address) override { requests.push_back ("open:" + address); }
        void rebuildBuiltInPresets() override { requests.push_back ("rebuild"); }
        bool workspaceTakesFiles (const juce::StringArray& files) override { return files.size() > 0; }
        void dropFilesOnWorkspace (const juce::StringArray& files, int, int) override
        {
            requests.push_back ("drop:" + juce::String (files.size()));
        }

        int count (const juce::String& request) const
        {
            return (int) std::count (requests.begin(), requests.end(), request);
        }

        juce::PropertySet settings;
        std::vector<juce::String> requests;
    };

    using WidgetTest::pumpUntil;

    /** A solid test picture. */
    inline juce::Image solidPicture (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, false);
        image.clear (image.getBounds(), colour);
        return image;
    }
}
