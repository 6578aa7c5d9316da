#pragma once

#include "app/MorvaneAppComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A product of the family with what the shipped program leaves off switched on: the
    notification pop-up (its check started through startNotificationCheck), the share menu's
    sign-up dialog (id 11) and its "Recommended Apps" section.

    Pages it would open are recorded in openedPages instead of being started. Call useMakerServer
    after startup to point every request at a test server. Kept once for every test that needs a
    fuller product than the shipped one; message thread only.
*/
class TestProduct : public MorvaneAppComponent
{
public:
    TestProduct();

    bool usesNotifications() override { return true; }
    bool offersNewsletterDialog() override { return true; }
    bool usesRecommendedApps() override { return true; }

    /** Stores address as the maker's server in the settings (after startup). */
    void useMakerServer (const juce::String& address);

    /** The address lists of the pages opened so far, one entry per opening. */
    juce::StringArray openedPages;
};
