// The program entry: an armed "-r" batch job runs without any display; every other command line
// starts the desktop application.

#include "app/MorvaneDesktop.h"
#include "document/BatchJob.h"
#include "document/CommandLine.h"

#include <cstdio>

int main (int argc, char* argv[])
{
    const auto request = CommandLine::parse (CommandLine::joinArguments (argc, argv));

    if (request.kind == CommandLine::Request::Kind::batch && CommandLine::namesSomething (request.inputPath))
    {
        const auto outcome = BatchJob::run (request.inputPath, request.outputPath);
        std::fprintf (stderr, "%s\n", outcome.message.toRawUTF8());
        return outcome.status;
    }

    return runMorvaneDesktop (argc, argv);
}
