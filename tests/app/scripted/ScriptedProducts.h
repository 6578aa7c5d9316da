#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class GenericAppComponent;

/** The products a scripted run drives, by kind, with the questions no user is there to answer
    answered: a save dialog titled "Save Image Location" gets the run's save target, every other
    file dialog is cancelled, the unsaved-changes question is answered "no", and file alerts are
    recorded instead of shown. Message thread only.
*/
namespace ScriptedProducts
{
    /** What the product answers, and what it was asked; outlives the product. */
    struct Answers
    {
        juce::File saveTarget;
        juce::StringArray alerts;             ///< "title: message" of each file alert
        juce::StringArray cancelledDialogs;   ///< titles of the file dialogs answered with cancel
        int saves = 0;                        ///< save dialogs answered with saveTarget
    };

    /** The kinds there are: "plain" is the shipped product. */
    juce::StringArray getKinds();

    /** A new controller of kind, answering through answers; null for an unknown kind. */
    std::unique_ptr<GenericAppComponent> create (const juce::String& kind, Answers& answers);
}
