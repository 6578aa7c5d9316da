#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <typeindex>

/** The process-wide look-and-feels: one instance per class, created on first use and destroyed at
    shutdown (never leaked, so the framework's leak detector stays quiet).

    The application calls destroySharedLookAndFeels() once at shutdown, after its windows are
    deleted and before the framework shuts down; if it does not, the holder is deleted with the
    framework's other DeletedAtShutdown objects. Components still using a look-and-feel when it is
    destroyed would hold a dangling reference, so the windows go first. Message thread only.
*/
namespace KwSharedLookAndFeels
{
    /** The shared instance of the look-and-feel for key, made by create on first use. */
    juce::LookAndFeel& getOrCreate (std::type_index key, const std::function<std::unique_ptr<juce::LookAndFeel>()>& create);

    /** The shared LookAndFeelType, default-constructed on first use. */
    template <typename LookAndFeelType>
    LookAndFeelType& get()
    {
        return static_cast<LookAndFeelType&> (getOrCreate (typeid (LookAndFeelType),
                                                           [] { return std::make_unique<LookAndFeelType>(); }));
    }

    /** Makes the shared LookAndFeelType the framework's default look-and-feel. */
    template <typename LookAndFeelType>
    LookAndFeelType& setAsDefault()
    {
        auto& lf = get<LookAndFeelType>();
        juce::LookAndFeel::setDefaultLookAndFeel (&lf);
        return lf;
    }

    /** Number of shared look-and-feels alive. */
    int count();
}

/** Destroys every shared look-and-feel, newest first; when one is the framework's default, the
    default is reset to the framework's own first. Safe to call more than once.
*/
void destroySharedLookAndFeels();
