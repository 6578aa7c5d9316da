/*
 * Deletes a parent's children from the topmost down, detaching each before its destructor runs.
 */
#include "widgets/KwChildOwnership.h"

void deleteChildrenLastFirst (juce::Component& parent)
{
    while (parent.getNumChildComponents() > 0)
    {
        auto* child = parent.getChildComponent (parent.getNumChildComponents() - 1);
        parent.removeChildComponent (child);
        delete child;
    }
}
