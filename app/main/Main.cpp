// The program entry: an armed "-r" batch job runs without any display; every other command line
// starts the desktop application.

#include "app/MorvaneDesktop.h"
#include "document/BatchJob.h"
#include "document/CommandLine.h"

#include <cstdio>

#include <signal.h>

namespace
{
    void onFileSizeLimit (int) {}

    /** A write past the file-size limit (ulimit -f) fails with EFBIG, which the writers report
        and clean up after, instead of the signal ending the process mid-write. The signal is
        caught rather than ignored, so the programs this one starts get the usual disposition.
    */
    void catchFileSizeLimit()
    {
        struct sigaction action {};
        action.sa_handler = onFileSizeLimit;
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);
        sigaction (SIGXFSZ, &action, nullptr);
    }
}

int main (int argc, char* argv[])
{
    catchFileSizeLimit();

    const auto request = CommandLine::parse (CommandLine::joinArguments (argc, argv));

    if (request.kind != CommandLine::Request::Kind::batch)
        return runMorvaneDesktop (argc, argv);

    if (BatchJob::inputIsThere (request.inputPath))
    {
        const auto outcome = BatchJob::run (request.inputPath, request.outputPath);
        std::fprintf (stderr, "%s\n", outcome.message.toRawUTF8());
        return outcome.status;
    }

    // An input that does not exist runs no job, and the window starts as usual; where none can
    // start here (one already runs, or there is no display) the line says why nothing was painted.
    const auto missing = BatchJob::missingInput (request.inputPath);
    return runMorvaneDesktop (argc, argv, { missing.message, missing.status });
}
