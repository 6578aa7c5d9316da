#pragma once

// The framework's header of its message loop's internals has no include guard of its own: tests
// include it through here, so that two of them may share a batched compile.
#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
