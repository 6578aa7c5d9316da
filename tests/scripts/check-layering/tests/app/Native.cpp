#include <juce_events/native/juce_linux_EventLoopInternal.h>  // expect: reaches past the framework's interface
#include "widgets/Thing.h"
