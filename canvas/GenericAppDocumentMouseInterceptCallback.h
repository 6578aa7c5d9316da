#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component that takes the canvas's mouse input for a while (a colour picker picking a colour
    from the picture). While set on the canvas it receives every mouse event instead of the tool.
    Every operation is empty by default. Message thread.
*/
class GenericAppDocumentMouseInterceptCallback
{
public:
    virtual void mouseUp (const juce::MouseEvent& e)    { (void) e; }
    virtual void mouseMove (const juce::MouseEvent& e)  { (void) e; }
    virtual void mouseDown (const juce::MouseEvent& e)  { (void) e; }
    virtual void mouseDrag (const juce::MouseEvent& e)  { (void) e; }
    virtual void mouseEnter (const juce::MouseEvent& e) { (void) e; }
    virtual void mouseExit (const juce::MouseEvent& e)  { (void) e; }

protected:
    ~GenericAppDocumentMouseInterceptCallback() = default;
};
