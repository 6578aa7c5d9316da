#pragma once

#include "online/ExternalOpener.h"

#include <juce_core/juce_core.h>

class KwProShareSendToAppController;

/** The maker's pages and mailbox that the share menu opens. Settings with these defaults. */
struct ShareAddresses
{
    juce::String socialPage { "https://www.facebook.com/quorbix" };
    juce::String newsletterPage { "https://www.quorbix.com/newsletter" };
    juce::String productsPage { "https://www.quorbix.com/products" };
    juce::String infoPage { "https://www.quorbix.com/morvane" };
    juce::String supportAddress { "support@quorbix.com" };

    /** Reads "socialPageAddress", "newsletterPageAddress", "productsPageAddress",
        "infoPageAddress" and "supportMailAddress"; a missing or non-web page keeps its default. */
    static ShareAddresses fromSettings (const juce::PropertySet* settings);
};

/** What the share menu's entries do in the workspace (message thread). */
struct ShareActionTarget
{
    virtual ~ShareActionTarget() = default;
    virtual void saveImage() = 0;
    virtual void saveProject() {}
    virtual void showSavePresetDialog() = 0;
    virtual void showNewsletterSignupDialog() {}
};

/** The share menu's ids and what each does.

    0 save, 1 save project, 2 save preset, 4 information page, 5 products page, 8 social page,
    9 newsletter page, 10 support mail, 11 newsletter dialog, 100 to 199 Send To; every other id
    (3, 6, 7, 12 to 99, 200 and above, 15050 and above) does nothing.
*/
namespace ShareActions
{
    /** The support mail link: "mailto:<address>?Subject=<subject>&Body=%20" with the subject
        "Request For Service : <app>  Platform : <os> " and the one-space body escaped
        (URL::addEscapeChars). */
    juce::String buildSupportMailLink (const juce::String& supportAddress, const juce::String& applicationName,
                                       const juce::String& operatingSystemName);

    /** Carries out the choice of `itemId` (the menu has been closed already).
        @returns true when the id had an action */
    bool itemChosen (int itemId, ShareActionTarget& target, KwProShareSendToAppController* sendTo,
                     const ShareAddresses& addresses, const juce::String& applicationName,
                     const ExternalOpener::Launcher& launcher = ExternalOpener::startProcess);
}
