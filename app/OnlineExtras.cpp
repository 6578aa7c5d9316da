// The online extras a product may switch on: the notification pop-up and the newsletter dialog.

#include "app/GenericAppComponentLayers.h"

#include "app/SettingsFile.h"
#include "online/KwEmailSignupDialog.h"
#include "platform/AppFolders.h"
#include "platform/NativePath.h"

juce::File GenericAppComponentLayers::getOnlineDataFolder()
{
    return NativePath::child (AppFolders::getUserDataFolder(), getAppDataFolderName());
}

// The pop-up is made once, on the first call that finds notifications switched on, and then kept.
// Later calls skip the set-up and just ask it to check again; where the product uses no
// notifications and none was made, the call does nothing.
void GenericAppComponentLayers::startNotificationCheck()
{
    if (advertisement == nullptr && usesNotifications())
    {
        NotificationCenter::Settings options;
        options.server = MakerServer::fromSettings (getSettings());
        options.folder = getOnlineDataFolder();
        options.bundleIdentifier = getBundleIdentifier();
        options.launcher = getShareParts().pageLauncher;

        advertisement = std::make_unique<KwAdvertisementClass> (std::move (options));
        addChildComponent (advertisement.get());
        // Added without being made visible and given no size, so it takes no room in the workspace
        // while the check runs.
        advertisement->setBounds (0, 0, 0, 0);
    }

    if (advertisement != nullptr)
        advertisement->checkForNotifications();
}

void GenericAppComponentLayers::showNewsletterSignupDialog()
{
    new KwEmailSignupDialog (MakerServer::fromSettings (getSettings()), getApplicationName());   // deletes itself
}
