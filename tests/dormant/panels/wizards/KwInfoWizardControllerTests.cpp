/*
 * Drives the info wizard as a user would, by clicking through pages, dropping files and signing up
 * by e-mail, and checks what reaches the host and its settings. A helper opens the wizard as a
 * modal child of the host's workspace and notices when it deletes itself. Sign-up requests go to a
 * local fake server whose address is placed in the settings first; the answer comes back later and
 * shows as a fading message inside the wizard, so the tests pump messages until that text appears.
 */
#include "../DormantPanelTestSupport.h"

#include "dormant/panels/widgets/KwAlertFadeMessage.h"
#include "dormant/panels/wizards/KwInfoWizardController.h"
#include "online/FakeMakerServer.h"
#include "online/MakerServer.h"

namespace
{
    struct Window
    {
        explicit Window (DormantPanelTest::HostController& host, int pages = 3)
        {
            std::vector<juce::Image> pictures;
            // Hues lie a third of the circle apart, so the three default pages get clearly
            // different colours.
            for (int i = 0; i < pages; ++i)
                pictures.push_back (DormantPanelTest::solidPicture (60, 40, juce::Colour::fromHSV ((float) i / 3.0f, 0.8f, 0.9f, 1.0f)));
            // A bare new, since the wizard deletes itself when it closes.
            window = new KwInfoWizardController (pictures, "infoPage", 60);
            alive = window;
            window->setBounds (0, 0, 700, 460);
            host.workspace.addAndMakeVisible (window);
            host.beginModal (window, false);
        }

        ~Window()
        {
            // Deleting null does nothing, so a wizard that has already closed is not deleted
            // twice.
            delete alive.getComponent();   // a window the test left open (the workspace does not own it)
        }

        // Empty means that no message is showing; a message without a label gives "?", so that
        // waiting for any text still ends. Reads through window, so call it only while the wizard
        // is open.
        juce::String fadeMessage() const
        {
            for (auto* child : window->getChildren())
                if (auto* fade = dynamic_cast<KwAlertFadeMessage*> (child))
                    return fade->getMessageLabel() != nullptr ? fade->getMessageLabel()->getText() : juce::String ("?");
            return {};
        }

        // Not reset when the wizard closes. Check alive, which does turn null, before using this
        // pointer.
        KwInfoWizardController* window = nullptr;
        juce::Component::SafePointer<juce::Component> alive;
    };
}

TEST (KwInfoWizardController, ClicksPageThroughAndTheLastOneCloses)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    Window w (host);
    auto& window = *w.window;
    WidgetTest::writeSnapshot (DormantWidgetTest::snapshot (window), "info-wizard.png");
    EXPECT_FALSE (window.getLeftButton()->isEnabled());

    // The bottom band never turns the page.
    window.mouseDown (WidgetTest::mouseEventAt (window, 100.0f, 430.0f));
    EXPECT_EQ (window.getCurrentPage(), 0);

    window.mouseDown (WidgetTest::mouseEventAt (window, 100.0f, 100.0f));
    EXPECT_EQ (window.getCurrentPage(), 1);
    window.mouseDown (WidgetTest::mouseEventAt (window, 100.0f, 100.0f));
    EXPECT_EQ (window.getCurrentPage(), 2);
    EXPECT_FALSE (window.getRightButton()->isEnabled());
    // Compares addresses of pixel data, which differ when the dots use different pictures.
    EXPECT_NE (window.getPageDots()[2]->getImage().getPixelData(), window.getPageDots()[0]->getImage().getPixelData())
        << "the current page's dot differs from the others";

    // "More Info..." with "infoPage" shows the product's page and opens no browser.
    window.getUrlButton()->triggerClick();
    WidgetTest::pumpMessages();
    EXPECT_EQ (host.count ("infoPage"), 1);
    EXPECT_EQ (host.requests.size(), 1u);

    // Page 2 is the last of three, so this click closes the wizard and deletes it within the call.
    // The window reference is dead from here on.
    window.mouseDown (WidgetTest::mouseEventAt (window, 100.0f, 100.0f));
    EXPECT_EQ (w.alive, nullptr);
    EXPECT_EQ (host.events.back(), "end:kwInfoWizardController");
}

TEST (KwInfoWizardController, DroppedFilesGoToTheWorkspaceAndZeroPagesAreSafe)
{
    WidgetTest::ensureKitPictures();
    DormantPanelTest::HostController host;
    {
        Window w (host, 0);
        (void) DormantWidgetTest::snapshot (*w.window);
        // Without pages there is nothing to turn to, and the page number has to stay at 0.
        w.window->getRightButton()->triggerClick();
        WidgetTest::pumpMessages();
        EXPECT_EQ (w.window->getCurrentPage(), 0);
        EXPECT_TRUE (w.window->isInterestedInFileDrag ({ "/tmp/a.jpg" }));
        // The drop closes the wizard and hands the file on to the host.
        w.window->filesDropped ({ "/tmp/a.jpg" }, 5, 5);
        EXPECT_EQ (w.alive, nullptr);
        EXPECT_EQ (host.count ("drop:1"), 1);
    }
}

TEST (KwInfoWizardController, SignUpIsRegisteredOnlyWhenTheServerTakesIt)
{
    WidgetTest::ensureKitPictures();
    FakeMakerServer fake;
    ASSERT_TRUE (fake.isRunning());
    DormantPanelTest::HostController host;

    struct Case { const char* prefix; bool registered; };
    for (const auto& c : { Case { "ok", true }, Case { "error", false } })
    {
        // Clearing removes the signed-up mark of the case before, which would otherwise hide a
        // failure. It also removes the server address, so that is set afterwards.
        host.settings.clear();
        host.settings.setValue (MakerServer::settingKey, fake.getAddress (c.prefix));
        Window w (host);
        w.window->getEmailEditor()->setText ("a+b@x.org", false);
        w.window->getSubmitButton()->triggerClick();
        ASSERT_TRUE (DormantPanelTest::pumpUntil ([&] { return w.fadeMessage().isNotEmpty(); }, 8000)) << c.prefix;
        EXPECT_FALSE (w.window->isSigningUp());
        EXPECT_EQ (w.fadeMessage() == "Registered", c.registered) << c.prefix << ": " << w.fadeMessage();
        // After a refusal the key is absent altogether, not stored as false.
        EXPECT_EQ (host.settings.containsKey (KwInfoWizardController::signedUpKey), c.registered) << c.prefix;
        EXPECT_EQ (host.settings.getBoolValue (KwInfoWizardController::signedUpKey), c.registered);
        w.window->close();
    }
    const auto log = fake.getLog();
    // The plus sign has to be sent as %2B, because a bare plus in a query is commonly read as a
    // space.
    EXPECT_TRUE (log.contains ("/ok/style/js/newsletterparams.php?email=a%2Bb%40x.org&message=Morvane HTTP/1.1"))
        << "the application's name alone is the message: " << log;

    // A server that is gone: no answer within the time-out is a failure, and the window stays usable.
    host.settings.clear();
    host.settings.setValue (MakerServer::settingKey, "http://127.0.0.1:1/");
    Window w (host);
    w.window->getEmailEditor()->setText ("x@y.z", false);
    // Return in the e-mail field submits the address just as the button does.
    w.window->textEditorReturnKeyPressed (*w.window->getEmailEditor());
    ASSERT_TRUE (DormantPanelTest::pumpUntil ([&] { return w.fadeMessage().isNotEmpty(); }, 15000));
    EXPECT_NE (w.fadeMessage(), "Registered");
    EXPECT_FALSE (host.settings.containsKey (KwInfoWizardController::signedUpKey));

    // Closing while a request waits drops its answer.
    host.settings.setValue (MakerServer::settingKey, fake.getAddress ("ok"));
    Window closing (host);
    closing.window->submitEmail();
    EXPECT_TRUE (closing.window->isSigningUp());
    closing.window->close();
    // This server would accept the sign-up, so after time for an answer the missing key shows that
    // closing dropped it.
    WidgetTest::pumpMessages (200);
    EXPECT_FALSE (host.settings.containsKey (KwInfoWizardController::signedUpKey));
}
