#pragma once

#include "document/HostImageExchange.h"
#include "widgets/KwControlChangedCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** What the workspace controller keeps while it runs for an image editor's plug-in (the host):
    the header and picture record the host sent, its selection mask and the quit question. Plain
    data; the controller's host-mode code (WorkspaceHostMode.cpp) fills and reads it. Message
    thread only.
*/
struct HostSession
{
    /** The state byte count of the image file: non-zero when the host handed over an earlier
        effect state (".QuorActionData.dat"). */
    std::int32_t stateByteCount = 0;

    /** The host's picture record (sizes, layout, its own pixel and mask blocks). */
    HostImageExchange::HostRecord record;

    /** The host's selection at the picture's size: 255 where a pixel is left out. */
    KwRef<KwImageAlphaByte> selection;

    /** The selection at the working picture's size and the preview drawn through it (host
        kinds 2, 9 and 10); made at the first preview of a picture. */
    KwRef<KwImageAlphaByte> previewSelection;
    KwRef<KwImageRgbaBytes> preview;

    /** True once a picture from the host is in the workspace. */
    bool pictureLoaded = false;

    /** True once the exchange has failed: nothing more is read or written. */
    bool failed = false;

    /** The quit question while it exists. */
    juce::Component::SafePointer<juce::Component> quitQuestion;

    /** True while "Apply" renders and writes the picture back. */
    bool applying = false;

    /** The alert saying that the host's files cannot be used, while it is up, and what its
        answer does. */
    juce::Component::SafePointer<juce::Component> failureAlert;

    struct Receiver : public KwControlChangedCallback
    {
        void controlChanged (juce::Component* sender) override { if (onChange) onChange (sender); }
        std::function<void (juce::Component*)> onChange;
    };

    Receiver failureReceiver;
};
