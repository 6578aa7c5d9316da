#pragma once

#include "support/TestFiles.h"

#include <juce_core/juce_core.h>

/** Starts tests/online/fake_maker_server.py on 127.0.0.1 for one test and stops it after.
    getAddress (prefix) gives "http://127.0.0.1:<port>/<prefix>/", getLog() the raw requests. */
class FakeMakerServer
{
public:
    FakeMakerServer()
    {
        const auto script = TestFiles::sourceDir().getChildFile ("tests/online/fake_maker_server.py");
        const auto portFile = scratch.getChildFile ("port");
        process.start (juce::StringArray { "python3", script.getFullPathName(), portFile.getFullPathName(),
                                           getLogFile().getFullPathName() }, 0);

        for (int i = 0; i < 200 && ! portFile.existsAsFile(); ++i)
            juce::Thread::sleep (25);

        port = portFile.loadFileAsString().getIntValue();
    }

    ~FakeMakerServer() { process.kill(); }

    bool isRunning() const { return port > 0; }

    juce::String getAddress (const juce::String& prefix) const
    {
        return "http://127.0.0.1:" + juce::String (port) + "/" + prefix + "/";
    }

    juce::File getLogFile() const { return scratch.getChildFile ("requests.log"); }

    juce::String getLog() const { return getLogFile().loadFileAsString(); }

    int getPort() const { return port; }

private:
    TestFiles::ScratchFolder scratch;
    juce::ChildProcess process;
    int port = 0;
};
