auto bytes = juce::File::getSpecialLocation (    // expect: File::getSpecialLocation
    juce::File::userHomeDirectory)
        .getChildFile ("a")                       // outside platform/ a join is not reported
        .loadFileAsData                           // expect: File::loadFileAsData
        (
        );
