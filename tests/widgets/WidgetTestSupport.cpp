#include "WidgetTestSupport.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace
{
    class GuiEnvironment : public testing::Environment
    {
    public:
        void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { gui.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    [[maybe_unused]] testing::Environment* const guiEnvironment = testing::AddGlobalTestEnvironment (new GuiEnvironment());
}

namespace WidgetTest
{
    void pumpMessages (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    juce::File writeSnapshot (const juce::Image& snapshot, const juce::String& fileName)
    {
        static TestFiles::ScratchFolder scratch;
        const auto dirName = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", {});
        const auto dir = dirName.isNotEmpty() ? juce::File (dirName) : scratch.get();
        dir.createDirectory();
        const auto file = dir.getChildFile (fileName);
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (snapshot, out)) << file.getFullPathName();
        return file;
    }

    juce::Colour pixel (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }

    juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> p (x, y);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (source, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, p, now, 1, false);
    }

    FakeController::FakeController()
    {
        workspace.setName ("workspace");
        workspace.setBounds (0, 0, 800, 600);
        setInstance (this);
    }

    FakeController::~FakeController() = default;

    void FakeController::beginModal (juce::Component* c, bool flag)
    {
        alertFlag = flag;
        events.push_back ("begin:" + c->getName());
        if (! c->isCurrentlyModal (false))
            c->enterModalState (false);
        c->setVisible (true);
    }

    void FakeController::endModal (juce::Component* c)
    {
        events.push_back ("end:" + c->getName());
        c->exitModalState (0);
        alertFlag = juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
    }

    void FakeController::controlChanged (juce::Component* sender)
    {
        events.push_back ("changed:" + sender->getName());
    }
}
