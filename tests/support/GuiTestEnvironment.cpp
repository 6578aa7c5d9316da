#include "imaging/embedded/ImageResourceRegistry.h"

#if MORVANE_HAS_UI_PICTURES
 #include "assets/EmbeddedImages.h"
#endif

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** The framework's message manager for a whole test program: timers, posted messages and
        modal loops run on the test's main thread, which becomes the message thread. When the
        program is linked with the interface pictures (MORVANE_HAS_UI_PICTURES), they are
        registered for the overlays and controls to draw.
    */
    class GuiEnvironment : public testing::Environment
    {
    public:
        void SetUp() override
        {
            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
           #if MORVANE_HAS_UI_PICTURES
            if (getImageResourceRegistry().size() == 0)
                registerEmbeddedImages();
           #endif
        }

        void TearDown() override
        {
            juce::ImageCache::releaseUnusedImages();
            gui.reset();
        }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    [[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment (new GuiEnvironment());
}
