#pragma once

class KwTool;

/** Told when a canvas tool is activated or deactivated (the tool-tab components listen). */
class KwToolCallback
{
public:
    virtual ~KwToolCallback() = default;

    /** tool became active (true) or inactive (false); empty by default. */
    virtual void activationChanged (KwTool* tool, bool active) { (void) tool; (void) active; }
};
