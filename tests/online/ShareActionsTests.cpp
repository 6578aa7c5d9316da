/*
 * Checks how numeric menu ids become actions: some call a method on the target, some hand a
 * command line to a launcher callback, and the rest are refused. Recorders stand in for both ends,
 * so no dialog opens and no program starts. Addresses come from built-in defaults or from a
 * property set, and a value that is not acceptable there leaves its default in force.
 */
#include "online/ShareActions.h"

#include <gtest/gtest.h>

namespace
{
    struct Target : ShareActionTarget
    {
        void saveImage() override { calls.add ("save"); }
        void saveProject() override { calls.add ("project"); }
        void showSavePresetDialog() override { calls.add ("preset"); }
        void showNewsletterSignupDialog() override { calls.add ("newsletter"); }
        juce::StringArray calls;
    };
}

TEST (ShareActions, SupportMailSubjectAndBodyAreEscaped)
{
    const auto link = ShareActions::buildSupportMailLink ("help@example.org", "Morvane & Co", "Linux");
    EXPECT_EQ (link, juce::String ("mailto:help@example.org?Subject=Request%20For%20Service%20%3A%20Morvane%20%26%20Co%20%20"
                     "Platform%20%3A%20Linux%20&Body=%20"));
}

TEST (ShareActions, IdsDispatchAndOthersDoNothing)
{
    Target target;
    ShareAddresses addresses;
    juce::Array<juce::StringArray> launched;
    auto launcher = [&launched] (const juce::StringArray& a) { launched.add (a); return true; };

    for (int id : { 0, 1, 2, 11 })
        EXPECT_TRUE (ShareActions::itemChosen (id, target, nullptr, addresses, "Morvane", launcher)) << id;
    // The order of the names ties each id to its own method: 0 saves, 1 is the project, 2 the
    // preset and 11 the newsletter.
    EXPECT_EQ (target.calls, juce::StringArray ({ "save", "project", "preset", "newsletter" }));

    for (int id : { 3, 6, 7, 12, 99, 100, 150, 200, 15050, 15051, -1 })
        EXPECT_FALSE (ShareActions::itemChosen (id, target, nullptr, addresses, "Morvane", launcher)) << id;
    // This has to come before the next loop, because launched is shared and is not cleared.
    EXPECT_TRUE (launched.isEmpty());

    for (int id : { 4, 5, 8, 9, 10 })
        EXPECT_TRUE (ShareActions::itemChosen (id, target, nullptr, addresses, "Morvane", launcher)) << id;
    ASSERT_EQ (launched.size(), 5);
    // Entries follow the loop's order, so index 2 belongs to id 8 and index 4 to id 10.
    EXPECT_EQ (launched[2], juce::StringArray ("xdg-open", addresses.socialPage));
    EXPECT_TRUE (launched[4][1].startsWith ("mailto:" + addresses.supportAddress + "?Subject=Request%20For%20Service"));
}

TEST (ShareActions, AddressSettingsAcceptOnlyWebPagesAndPlainMailboxes)
{
    juce::PropertySet settings;
    settings.setValue ("socialPageAddress", "https://social.example/us");
    settings.setValue ("newsletterPageAddress", "file:///etc/passwd");
    settings.setValue ("supportMailAddress", "x@y.z?cc=evil@z");
    const auto a = ShareAddresses::fromSettings (&settings);
    EXPECT_EQ (a.socialPage, "https://social.example/us");
    EXPECT_EQ (a.newsletterPage, ShareAddresses().newsletterPage);
    EXPECT_EQ (a.supportAddress, ShareAddresses().supportAddress);
}
