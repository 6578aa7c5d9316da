/*
 * Checks a newsletter sign-up request from the outgoing HTTP text to the yes or no handed back to
 * the caller, and how the server address is read from the settings. The sign-up tests point a
 * NewsletterSignup at a local FakeMakerServer, where the first part of the path picks the kind of
 * answer, and then run the message loop until the callback has stored a result. The JUCE
 * initialiser has to come first in those tests, because the answer arrives through the message
 * loop. The address test needs neither server nor loop.
 */
#include "online/NewsletterSignup.h"

#include "FakeMakerServer.h"
#include "OnlineTestSupport.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace
{
    // An empty optional means that no answer came before the loop gave up, which is different from
    // an answer of false. Tests therefore check has_value() before they look at the value.
    std::optional<bool> submitAndWait (const MakerServer& server, const juce::String& email, bool* loopRanMeanwhile = nullptr)
    {
        // Declared before signup so that it is destroyed after it: the callback writes through a
        // reference to this variable.
        std::optional<bool> result;
        NewsletterSignup signup (server);
        signup.submit (email, "InApp Email Signup:Morvane", [&result] (bool sent) { result = sent; });

        if (loopRanMeanwhile != nullptr)
        {
            // the message thread keeps running while the request waits for its answer
            juce::MessageManager::callAsync ([loopRanMeanwhile, &result] { *loopRanMeanwhile = ! result.has_value(); });
        }

        runMessageLoopUntil ([&result] { return result.has_value(); });
        return result;
    }
}

TEST (NewsletterSignup, RequestIsEscapedAndSentOnceWithOneHostHeader)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeMakerServer fake;
    ASSERT_TRUE (fake.isRunning());

    const auto result = submitAndWait (MakerServer::at (fake.getAddress ("ok"), 3000), "a.b+c@example.org");
    ASSERT_TRUE (result.has_value());
    EXPECT_TRUE (*result);

    const auto log = fake.getLog();
    EXPECT_TRUE (log.startsWith ("GET /ok/style/js/newsletterparams.php?email=a.b%2Bc%40example.org"
                                 "&message=InApp%20Email%20Signup%3AMorvane HTTP/1.1\r\n")) << log;

    juce::StringArray lines;
    lines.addLines (log);
    // Counted without regard to case, since header names are case-insensitive and a second "host:"
    // in other letters would still be a duplicate.
    int hosts = 0;
    for (auto& l : lines)
        if (l.startsWithIgnoreCase ("host:"))
            ++hosts;
    EXPECT_EQ (hosts, 1);
    EXPECT_TRUE (lines.contains ("Host: 127.0.0.1:" + juce::String (fake.getPort())));
    EXPECT_FALSE (log.contains ("Connection : keep"));
}

TEST (NewsletterSignup, ErrorsGarbageAndTimeOutsCountAsNotSent)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeMakerServer fake;
    ASSERT_TRUE (fake.isRunning());

    for (auto prefix : { "error", "garbage" })
    {
        const auto result = submitAndWait (MakerServer::at (fake.getAddress (prefix), 3000), "x@y.z");
        ASSERT_TRUE (result.has_value()) << prefix;
        EXPECT_FALSE (*result) << prefix;
    }

    bool loopRan = false;
    // The time-out is 1000 ms here, well inside the 15 seconds the loop waits, so the false comes
    // from the request ending and not from the helper giving up.
    const auto slow = submitAndWait (MakerServer::at (fake.getAddress ("slow"), 1000), "x@y.z", &loopRan);
    ASSERT_TRUE (slow.has_value());
    EXPECT_FALSE (*slow);
    EXPECT_TRUE (loopRan) << "the window must stay responsive while the request waits";

    // nothing listens on this port: a refused connection is "no network"
    const auto refused = submitAndWait (MakerServer::at ("http://127.0.0.1:1/", 1000), "x@y.z");
    ASSERT_TRUE (refused.has_value());
    EXPECT_FALSE (*refused);
}

TEST (NewsletterSignup, DestroyingTheSenderDropsTheAnswer)
{
    juce::ScopedJuceInitialiser_GUI juce;
    FakeMakerServer fake;
    bool called = false;
    {
        NewsletterSignup signup (MakerServer::at (fake.getAddress ("ok"), 3000));
        signup.submit ("x@y.z", "Morvane", [&called] (bool) { called = true; });
    }
    // The loop runs on for 200 ms after the sender is gone, to give a late answer the chance to
    // arrive and set the flag.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_FALSE (called);
}

TEST (MakerServer, AddressIsASettingWithAWebDefault)
{
    EXPECT_EQ (MakerServer::fromSettings (nullptr).address, MakerServer::defaultAddress);

    juce::PropertySet settings;
    settings.setValue (MakerServer::settingKey, "http://127.0.0.1:8080");
    // The setting has no slash at its end and the result has one, so that paths can be appended
    // directly.
    EXPECT_EQ (MakerServer::fromSettings (&settings).address, "http://127.0.0.1:8080/");

    // Other schemes than the web's fall back to the default address instead of being passed on.
    for (auto bad : { "file:///etc", "ftp://host/", "javascript:alert(1)", "" })
    {
        settings.setValue (MakerServer::settingKey, bad);
        EXPECT_EQ (MakerServer::fromSettings (&settings).address, MakerServer::defaultAddress) << bad;
    }

    EXPECT_EQ (MakerServer::at ("https://h.example/base").urlFor ("notify/WinOS.quorNotification").toString (true),
               "https://h.example/base/notify/WinOS.quorNotification");
}
