/*
 * Checks how large a holder a picture gets and which notification address the plain and the share
 * menu variants build from the same server setting.
 */
#include "online/KwAdvertisementClass.h"

#include <gtest/gtest.h>

TEST (KwAdvertisementClass, HolderFitsThePictureInto512AndTheShareMenuVariantReadsVersionTwo)
{
    // The longer side is scaled to 512, up or down, and one pixel is added each way: 600 x 200
    // becomes 512 x 170 after truncation, so 513 x 171.
    const struct { int w, h; juce::Rectangle<int> holder; } cases[] = {
        { 1024, 512, { 513, 257 } }, { 512, 1024, { 257, 513 } }, { 100, 100, { 513, 513 } }, { 600, 200, { 513, 171 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (KwAdvertisementClass::holderSize (c.w, c.h), c.holder) << c.w << " x " << c.h;

    juce::ScopedJuceInitialiser_GUI gui;
    NotificationCenter::Settings settings;
    settings.server = MakerServer::at ("http://127.0.0.1:9/");
    EXPECT_EQ (KwAdvertisementClass (settings).getNotificationUrl().toString (false), "http://127.0.0.1:9/notify/WinOS.quorNotification");
    EXPECT_EQ (KwShareMenuAdvertisementClass (settings).getNotificationUrl().toString (false),
               "http://127.0.0.1:9/notify/v2/WinOS.quorNotification");
}
