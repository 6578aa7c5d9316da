/*
 * Maps a chosen share menu id to its action and supplies the addresses those actions open.
 * fromSettings starts from the built-in addresses and replaces those with an acceptable stored
 * value. itemChosen then hands Send To ids to the controller, workspace actions to the target, and
 * pages or the support mail link to the launcher through ExternalOpener.
 */
#include "online/ShareActions.h"

#include "online/KwProShareSendToAppController.h"
#include "online/MakerServer.h"

ShareAddresses ShareAddresses::fromSettings (const juce::PropertySet* settings)
{
    ShareAddresses a;

    if (settings == nullptr)
        return a;

    auto page = [settings] (const char* key, juce::String& value)
    {
        const auto stored = settings->getValue (key);
        if (MakerServer::isWebAddress (stored))
            value = stored;
    };

    page ("socialPageAddress", a.socialPage);
    page ("newsletterPageAddress", a.newsletterPage);
    page ("productsPageAddress", a.productsPage);
    page ("infoPageAddress", a.infoPage);

    const auto mail = settings->getValue ("supportMailAddress");
    // The address is pasted unescaped into the mailto link, where '?' or '&' would start or add
    // link fields ahead of the subject. A value holding one of these characters leaves the default
    // address in place.
    if (mail.containsChar ('@') && ! mail.containsAnyOf (" ?&\r\n/"))
        a.supportAddress = mail;

    return a;
}

namespace ShareActions
{
juce::String buildSupportMailLink (const juce::String& supportAddress, const juce::String& applicationName,
                                   const juce::String& operatingSystemName)
{
    const auto subject = "Request For Service : " + applicationName + "  Platform : " + operatingSystemName + " ";
    // The body is the one space the link has always carried, escaped like the subject.
    return "mailto:" + supportAddress + "?Subject=" + juce::URL::addEscapeChars (subject, true)
         + "&Body=" + juce::URL::addEscapeChars (" ", true);
}

bool itemChosen (int itemId, ShareActionTarget& target, KwProShareSendToAppController* sendTo,
                 const ShareAddresses& addresses, const juce::String& applicationName,
                 const ExternalOpener::Launcher& launcher)
{
    // The Send To range is taken out before the switch. Without a controller, id 120 returns false
    // instead of falling through to another action.
    if (itemId >= 100 && itemId <= 199)
        return sendTo != nullptr && sendTo->sendImageToApp (itemId);

    switch (itemId)
    {
        // Entries handled by the target report true once the call returns, as the target gives no
        // result; the address entries pass on what openAddress reports.
        case 0:  target.saveImage(); return true;
        case 1:  target.saveProject(); return true;
        case 2:  target.showSavePresetDialog(); return true;
        case 4:  return ExternalOpener::openAddress (addresses.infoPage, launcher);
        case 5:  return ExternalOpener::openAddress (addresses.productsPage, launcher);
        case 8:  return ExternalOpener::openAddress (addresses.socialPage, launcher);
        case 9:  return ExternalOpener::openAddress (addresses.newsletterPage, launcher);
        case 10: return ExternalOpener::openAddress (buildSupportMailLink (addresses.supportAddress, applicationName,
                                                                          juce::SystemStats::getOperatingSystemName()),
                                                     launcher);
        case 11: target.showNewsletterSignupDialog(); return true;
        default: return false;
    }
}
}
