#pragma once

/** Makes sure a quit that was asked for is read by the framework's message loop.

    On Linux the framework wakes its loop with one byte on a socket for each message posted; a
    quit posted after the host's write-back has been seen to sit in the queue with no byte left
    to wake the loop, which then sleeps in its poll for good, and the program never ends. Called
    once the quit has been asked for, this starts a system timer that the loop polls like any
    other descriptor: four times a second it hands each of the loop's other descriptors to its own
    callback, so the queue is read whatever its wake bytes say, and the quit arrives.
    Later calls do nothing. Message thread only.
*/
void keepReadingMessagesUntilQuit();
