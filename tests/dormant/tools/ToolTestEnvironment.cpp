#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    /** The framework's message manager for the tool tests (pictures, cursors, mouse sources). */
    class ToolGuiEnvironment : public testing::Environment
    {
    public:
        void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { gui.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    [[maybe_unused]] auto* const environment = testing::AddGlobalTestEnvironment (new ToolGuiEnvironment());
}
