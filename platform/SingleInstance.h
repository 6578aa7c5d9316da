#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>
#include <sys/types.h>

/** One running instance per user, and the hand-over of a second launch's command line.

    The first process takes an exclusive lock on a lock file and listens on a Unix socket; a
    later process finds the lock taken and sends its command line to the socket instead of
    starting. A message is a 4-byte big-endian word, the byte count of the text (at most
    maxMessageBytes) with its top bit set, then a 16-byte token the launch draws afresh for each
    connection, then the text as UTF-8. Once the listener has read it whole it answers with one
    byte, 'y' taken or 'n' refused, followed by the token, and closes; a launch counts nothing
    else as the running instance's answer. A message without the top bit (no token, as earlier
    versions send) is answered with the byte alone. The listener accepts only peers running
    under its own user id, refuses malformed UTF-8 and oversized messages, and removes a socket
    file where it binds only when nothing answers on it (a stale one left by a process that
    died), never one that a live listener serves.

    It serves up to 64 peers at once without blocking on any, and no peer can hold a slot: each
    must send its whole message within a deadline (2 seconds from its connection, however it
    trickles its bytes), a peer whose message is there when it connects is served at once, and
    when every slot is taken a new peer takes the slot of the one that has sent the least.

    The running instance records where it listens, with its process id, in a file beside its
    lock (getRecordFile), so a later launch finds it there whatever that launch's own
    environment would have chosen. A launch sends only to a listener running under its own user
    id, and to the recorded socket only when the listener is the recorded process; nothing it
    connects to can keep it waiting past its time limit.
*/
class SingleInstance
{
public:
    /** Called on the listener's own thread with each text received; hand it to the message
        thread from there.
    */
    using MessageHandler = std::function<void (const juce::String&)>;

    /** The longest message: 4 MiB, twice the system's usual limit on a whole command line. */
    static constexpr int maxMessageBytes = 4 * 1024 * 1024;

    /** How long a peer may take to send its whole message, from its connection. */
    static constexpr int defaultPeerDeadlineMs = 2000;

    /** Nothing is opened until acquire.
        @param lockFile        the file whose lock marks the running instance (its folder is created)
        @param socketFile      the socket path the running instance listens on
        @param peerDeadlineMs  how long a peer may take to send its whole message
    */
    SingleInstance (const juce::File& lockFile, const juce::File& socketFile, int peerDeadlineMs = defaultPeerDeadlineMs);

    /** Stops listening as stopListening does and drops the lock. */
    ~SingleInstance();

    SingleInstance (const SingleInstance&) = delete;
    SingleInstance& operator= (const SingleInstance&) = delete;

    /** Tries to become the running instance.
        @returns true when this object now holds the lock (also when called again after success);
                 false when another process holds it, or the lock file cannot be opened or
                 locked (getLockError then says why)
    */
    bool acquire();

    /** Why the last acquire could not lock the file (an errno value such as EACCES or EROFS):
        0 when it succeeded or another process holds the lock.
    */
    int getLockError() const noexcept { return lockError; }

    /** The lock file this object locks. */
    const juce::File& getLockFile() const noexcept { return lockFile; }

    /** True after a successful acquire. */
    bool isPrimary() const noexcept { return lockFd >= 0; }

    /** Binds the socket, records its path and this process's id in getRecordFile and starts
        the listener thread. Only for the instance holding the lock.

        The socket goes at socketFile; where it cannot be bound there (a folder that is
        read-only or not this user's to write in, a path too long for a socket, a file there
        that is not a stale socket, or a socket something answers on), it goes beside the lock
        file, named as the lock file with the extension ".socket". A socket file that nothing
        answers on is removed first.
        @returns false when not primary, or when the socket could be bound at neither place
                 (getListenProblem then says why)
    */
    bool startListening (MessageHandler handler);

    /** What keeps a later launch from reaching this instance, for a line of its log: each
        place the socket could not be bound at with the system's reason, or the record that
        could not be written; empty while this instance listens and has recorded where.
    */
    const juce::String& getListenProblem() const noexcept { return listenProblem; }

    /** The socket this instance listens on; an empty File when it does not listen. */
    juce::File getListeningSocket() const;

    /** The file beside the lock that holds, for as long as the instance listens, the listening
        socket's path as its bytes, a 0 byte and the listening process's id in decimal digits:
        the lock file's name with the extension ".address".
    */
    juce::File getRecordFile() const;

    /** Stops and joins the listener and removes the record and the socket file (while that is
        still the one this instance bound, not one put in its place); the lock stays held.
    */
    void stopListening();

    /** Sends text to the instance listening on socketFile, trying again for up to timeoutMs
        while nothing listens there yet or its queue is full (the first instance may still be
        starting, or busy). Once connected, the message and its answer have timeoutMs of their
        own.
        @returns true when the listener answered that it took the whole message; false when it
                 refused it, answered anything else (a close without a word, a reply without
                 this connection's token), did not answer in time, or runs under another user
    */
    static bool sendToRunningInstance (const juce::File& socketFile, const juce::String& text,
                                       int timeoutMs = 5000);

    /** Sends text to the running instance, for a launch that found the lock taken.

        It tries, in turn, the socket that getRecordFile names when the record holds the
        absolute path of a socket file of this user, short enough to be one, with a process id
        (a record of an earlier version, without one, is passed over), and then the usual
        places: socketFile, then the one beside the lock file (see startListening). The
        recorded socket counts only when its listener is the recorded process. Each place gets
        a connect that never waits; one that connects has timeoutMs for the message and its
        answer. A place whose listener runs under another user or is not the recorded process
        is sent nothing, and a place that answers as no running instance does (or not in time)
        is not tried again. The record is read again at every round, and the rounds go on for
        up to timeoutMs while the running instance may still be starting.
        @returns true when a running instance answered that it took the whole message; false
                 when it refused it, or none answered
    */
    bool handOver (const juce::String& text, int timeoutMs = 5000) const;

private:
    class Listener;

    juce::File lockFile, socketFile, listeningSocket;
    juce::String listenProblem;
    int peerDeadlineMs;
    int lockFd = -1;
    int lockError = 0;
    int listenFd = -1;
    dev_t listeningDevice = 0;
    ino_t listeningInode = 0;
    std::unique_ptr<Listener> listener;

    /** Where the socket may go, in order: socketFile, then beside the lock file. */
    juce::Array<juce::File> getPlaces() const;

    int bindSocket (const juce::File& place);
};
