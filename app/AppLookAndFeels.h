#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The controller's look-and-feel (its own drawing on the framework's V2 base). */
std::unique_ptr<juce::LookAndFeel> createMainLookAndFeel();

/** The main window's look-and-feel (title bar and menu bar). */
std::unique_ptr<juce::LookAndFeel> createMainWindowLookAndFeel();
