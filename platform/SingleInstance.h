#pragma once

#include <juce_core/juce_core.h>
#include <functional>
#include <memory>

/** One running instance per user, and the hand-over of a second launch's command line.

    The first process takes an exclusive lock on a lock file and listens on a Unix socket; a
    later process finds the lock taken and sends its command line to the socket instead of
    starting. A message is a 4-byte big-endian byte count followed by that many bytes of UTF-8
    (at most maxMessageBytes); once the listener has read it whole it answers with one byte,
    'y' taken or 'n' refused, and closes. The listener accepts only peers running under its own
    user id, refuses malformed UTF-8 and oversized messages, and removes a stale socket file left
    by a process that died before binding its own.

    It serves up to 64 peers at once without blocking on any, and no peer can hold a slot: each
    must send its whole message within a deadline (2 seconds from its connection, however it
    trickles its bytes), a peer whose message is there when it connects is served at once, and
    when every slot is taken a new peer takes the slot of the one that has sent the least.

    The running instance records where it listens in a file beside its lock (getRecordFile), so a
    later launch finds it there whatever that launch's own environment would have chosen; a
    launch talks only to a socket whose listener runs under its own user id.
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

    /** Stops and joins the listener, removes the socket file this instance created and drops
        the lock.
    */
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

    /** Binds the socket (removing a stale file first), records its path in getRecordFile and
        starts the listener thread. Only for the instance holding the lock.

        The socket goes at socketFile; where it cannot be bound there (a folder that is
        read-only or not this user's to write in, a path too long for a socket), it goes beside
        the lock file under the same name.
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

    /** The file beside the lock that holds the listening socket's path, as its bytes alone, for
        as long as the instance listens: the lock file's name with the extension ".address".
    */
    juce::File getRecordFile() const;

    /** Stops and joins the listener and removes the socket file and the record; the lock stays
        held.
    */
    void stopListening();

    /** Sends text to the instance listening on socketFile, retrying for up to timeoutMs while
        the socket is not there yet (the first instance may still be starting), then waits up to
        timeoutMs for its answer.
        @returns true when the listener took the whole message (or, as listeners of earlier
                 versions do, closed without a word once it had read it); false when it refused
                 it or did not answer in time
    */
    static bool sendToRunningInstance (const juce::File& socketFile, const juce::String& text,
                                       int timeoutMs = 5000);

    /** Sends text to the running instance, for a launch that found the lock taken: at the socket
        that getRecordFile names when it holds the absolute path of a socket of this user, short
        enough to be one, else at socketFile (where instances that keep no record listen). The
        record is read again at every try, for up to timeoutMs, while the running instance may
        still be starting; then its answer is awaited for up to timeoutMs.
        @returns as sendToRunningInstance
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
    std::unique_ptr<Listener> listener;

    int bindSocket (const juce::File& place);
};
