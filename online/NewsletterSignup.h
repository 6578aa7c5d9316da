#pragma once

#include "online/MakerServer.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

/** Sends a typed address to the maker's newsletter sign-up script.

    The request ("style/js/newsletterparams.php" with the parameters "email" and "message",
    escaped by the framework's parameter encoding; each caller says what the message is) runs on its own thread, never on the message
    thread; its outcome is handed back to the message thread. A failed connection, an error
    answer or a time-out counts as "not sent". Destroying the object stops waiting for the
    answer: the worker is asked to stop and joined, and no callback arrives afterwards.
*/
class NewsletterSignup
{
public:
    explicit NewsletterSignup (MakerServer server);
    ~NewsletterSignup();

    /** The request for an address with its message (the sign-up dialog sends
        "InApp Email Signup:" and the application's name, the information wizard the name alone).
    */
    juce::URL buildRequest (const juce::String& email, const juce::String& message) const;

    /** Starts the request. A request still running is waited for first.
        @param onDone  called on the message thread with true when the server answered 200
    */
    void submit (const juce::String& email, const juce::String& message,
                 std::function<void (bool sent)> onDone);

    /** True while a request is on its way. */
    bool isBusy() const;

private:
    class SubmitEmailThread;

    MakerServer server;
    std::unique_ptr<SubmitEmailThread> thread;

    JUCE_DECLARE_WEAK_REFERENCEABLE (NewsletterSignup)
};
