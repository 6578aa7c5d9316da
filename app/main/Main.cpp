// The program entry: an armed "-r" batch job runs without any display; every other command line
// starts the desktop application.

#include "app/MorvaneDesktop.h"
#include "document/BatchJob.h"
#include "document/CommandLine.h"
#include "platform/OutputSignals.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    // A write past the file-size limit fails and is cleaned up after, in the window as in the job.
    OutputSignals::catchFileSizeLimit();

    const auto request = CommandLine::parse (CommandLine::joinArguments (argc, argv));

    if (request.kind != CommandLine::Request::Kind::batch)
        return runMorvaneDesktop (argc, argv);

    if (BatchJob::inputIsThere (request.inputPath))
    {
        // Only the job: the window takes the ending signals as a quit of its own.
        OutputSignals::arm ("morvane");
        const auto outcome = BatchJob::run (request.inputPath, request.outputPath);
        std::fprintf (stderr, "%s\n", outcome.message.toRawUTF8());
        return outcome.status;
    }

    // An input that does not exist runs no job, and the window starts as usual; where none can
    // start here (one already runs, or there is no display) the line says why nothing was painted.
    const auto missing = BatchJob::missingInput (request.inputPath);
    return runMorvaneDesktop (argc, argv, { missing.message, missing.status });
}
