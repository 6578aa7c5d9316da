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

    /** Binds the socket (removing a stale file first) and starts the listener thread. Only for
        the instance holding the lock.
        @returns false when not primary, the path is too long for a socket, or binding fails
    */
    bool startListening (MessageHandler handler);

    /** Stops and joins the listener and removes the socket file; the lock stays held. */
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

private:
    class Listener;

    juce::File lockFile, socketFile;
    int peerDeadlineMs;
    int lockFd = -1;
    int lockError = 0;
    int listenFd = -1;
    std::unique_ptr<Listener> listener;
};
