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

        // Python starts slowly on a loaded machine: wait up to 60 s for the port it writes.
        for (int i = 0; i < 2400 && port <= 0 && process.isRunning(); ++i)
        {
            juce::Thread::sleep (25);
            if (portFile.existsAsFile())
                port = portFile.loadFileAsString().trim().getIntValue();
        }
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
