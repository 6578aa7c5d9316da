// The program entry: an armed "-r" batch job runs without any display; every other command line
// starts the desktop application.

#include "app/MorvaneDesktop.h"
#include "document/BatchJob.h"
#include "document/CommandLine.h"
#include "platform/OutputSignals.h"

int main (int argc, char* argv[])
{
    // Armed before anything else, so that a signal in the first moments of a job says what it
    // did; the window, which takes the ending signals as a quit of its own, gives them back. A
    // write past the file-size limit fails and is cleaned up after, in the window as in the job.
    OutputSignals::arm ("morvane");

    const auto request = CommandLine::parse (CommandLine::joinArguments (argc, argv));

    if (request.kind == CommandLine::Request::Kind::batch && BatchJob::inputIsThere (request.inputPath))
    {
        const auto outcome = BatchJob::run (request.inputPath, request.outputPath, [] (const juce::String& warning)
        {
            OutputSignals::sayLine ((warning + "\n").toRawUTF8());
        });
        OutputSignals::sayLastLine ((outcome.message + "\n").toRawUTF8());
        return outcome.status;
    }

    OutputSignals::disarm();

    if (request.kind != CommandLine::Request::Kind::batch)
        return runMorvaneDesktop (argc, argv);

    // An input that does not exist runs no job, and the window starts as usual; where none can
    // start here (one already runs, or there is no display) the line says why nothing was painted.
    const auto missing = BatchJob::missingInput (request.inputPath);
    return runMorvaneDesktop (argc, argv, { missing.message, missing.status });
}
