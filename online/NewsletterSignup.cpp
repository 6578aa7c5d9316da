/*
 * Sends a sign-up request on a worker thread and reports the outcome on the message thread.
 * submit() builds the URL before the worker starts, so the worker holds its own copies and reaches
 * the owner just through a weak reference. One worker exists at a time, and both submit() and the
 * destructor join the old one before letting it go.
 */
#include "online/NewsletterSignup.h"

#include "online/HttpFetch.h"

class NewsletterSignup::SubmitEmailThread : public juce::Thread
{
public:
    SubmitEmailThread (juce::URL requestUrl, int timeout, juce::WeakReference<NewsletterSignup> ownerRef,
                       std::function<void (bool)> done)
        : juce::Thread ("SubmitEmailThread"), url (std::move (requestUrl)), timeoutMs (timeout),
          owner (std::move (ownerRef)), onDone (std::move (done))
    {
    }

    void run() override
    {
        // The answer is read completely and discarded; only its success matters.
        const bool sent = HttpFetch::get (url, timeoutMs, 1024 * 1024).ok;

        // The flag is read once the request has returned, so a join during destruction lasts until
        // then.
        if (threadShouldExit())
            return;

        // The owner can be destroyed between posting and delivery; the weak reference is then null
        // and the callback is dropped.
        juce::MessageManager::callAsync ([ref = owner, callback = onDone, sent]
        {
            if (ref.get() != nullptr && callback)
                callback (sent);
        });
    }

private:
    juce::URL url;
    int timeoutMs;
    juce::WeakReference<NewsletterSignup> owner;
    std::function<void (bool)> onDone;
};

NewsletterSignup::NewsletterSignup (MakerServer s) : server (std::move (s)) {}

NewsletterSignup::~NewsletterSignup()
{
    if (thread != nullptr)
    {
        thread->signalThreadShouldExit();
        thread->waitForThreadToExit (-1);
    }
}

juce::URL NewsletterSignup::buildRequest (const juce::String& email, const juce::String& message) const
{
    return server.urlFor ("style/js/newsletterparams.php")
               .withParameter ("email", email)
               .withParameter ("message", message);
}

void NewsletterSignup::submit (const juce::String& email, const juce::String& message,
                               std::function<void (bool)> onDone)
{
    // This blocks the caller until the earlier request ends. The earlier worker is not told to
    // exit, so its callback is still posted.
    if (thread != nullptr)
        thread->waitForThreadToExit (-1);

    thread = std::make_unique<SubmitEmailThread> (buildRequest (email, message), server.timeoutMs,
                                                  juce::WeakReference<NewsletterSignup> (this), std::move (onDone));
    thread->startThread (juce::Thread::Priority::normal);
}

bool NewsletterSignup::isBusy() const
{
    return thread != nullptr && thread->isThreadRunning();
}
