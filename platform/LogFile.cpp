/*
 * Appends log messages to a file opened afresh for each one, so calls share no descriptor. The
 * constructor makes the folder, cuts a long log and only then writes the banner, which therefore
 * follows whatever was kept.
 */
#include "platform/LogFile.h"

#include "platform/AtomicFileWriter.h"
#include "platform/NativePath.h"
#include "platform/RegularFile.h"

#include <limits>

#include <fcntl.h>
#include <unistd.h>

LogFile::LogFile (const juce::File& fileToWrite, const juce::String& welcomeMessage)
    : file (fileToWrite)
{
    NativePath::createFolder (file.getParentDirectory());
    keepOnlyTheEnd();
    logMessage ("\n**********************************************************\n" + welcomeMessage
                + "\nLog started: " + juce::Time::getCurrentTime().toString (true, true));
}

void LogFile::logMessage (const juce::String& message)
{
    const auto path = NativePath::toBytes (file);
    const auto line = (message + "\n").toStdString();
    // O_APPEND places each write at the end the file has at that moment, even if another thread
    // has appended since this open.
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);

    if (fd < 0)
        return;

    // Never waits on a fifo nobody reads. One write: lines from several threads never interleave.
    [[maybe_unused]] const auto written = ::write (fd, line.data(), line.size());
    ::close (fd);
}

void LogFile::keepOnlyTheEnd()
{
    auto status = RegularFile::Status::ok;
    const auto in = RegularFile::open (file, std::numeric_limits<std::int64_t>::max(), status);

    if (in == nullptr || in->getTotalLength() <= maxInitialBytes)
        return;

    // From the first line break of the last maxInitialBytes on.
    in->setPosition (in->getTotalLength() - maxInitialBytes);

    // Skips the rest of the line the cut fell into. If the last 131072 bytes hold no line break,
    // this reads to the end and nothing is kept.
    for (char c = 0; in->read (&c, 1) == 1;)
        if (c == '\n')
            break;

    juce::MemoryBlock end;
    in->readIntoMemoryBlock (end);

    AtomicFileWriter::write (file, [&end] (juce::OutputStream& out) { return out.write (end.getData(), end.getSize()); });
}
