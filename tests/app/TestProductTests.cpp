/*
 * Runs the test product against a local fake of the maker's server and checks its notification,
 * its sign-up dialog and its share menu. The fixture builds the interface and then points the
 * product at the fake, before a test starts any request. Replies arrive asynchronously, so the
 * tests run the message loop until the expected state appears, then check the components, the
 * pages opened and the server's log.
 */
#include "product/TestProduct.h"

#include "assets/EmbeddedImages.h"
#include "online/FakeMakerServer.h"
#include "online/KwEmailSignupDialog.h"
#include "AppTestSupport.h"

namespace
{
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    int countRequests (const juce::String& log, const juce::String& fragment)
    {
        int n = 0;
        for (int i = log.indexOf (fragment); i >= 0; i = log.indexOf (i + 1, fragment))
            ++n;
        return n;
    }

    // Searches depth first: a child is tested before its own children, and those before its next
    // sibling. The parent itself is not tested, and null means no match.
    juce::Component* findNamed (juce::Component& parent, const juce::String& name)
    {
        for (auto* child : parent.getChildren())
        {
            if (child->getName() == name)
                return child;
            if (auto* found = findNamed (*child, name))
                return found;
        }
        return nullptr;
    }
}

/** The test product, built with its toolbar, talking to the fake maker's server. */
class TestProductTest : public AppTest
{
protected:
    TestProductTest()
    {
        registerEmbeddedImages();
        product.startup();
        product.buildInterface();
        product.setBounds (0, 0, 1000, 700);
        product.useMakerServer (fake.getAddress ("ok"));
    }

    // Declared before the product, so the server is destroyed after it and outlives its client.
    FakeMakerServer fake;
    TestProduct product;
};

TEST_F (TestProductTest, NotificationPointsAtTheProductsButtonAndAClickOpensItsPageOnce)
{
    ASSERT_TRUE (fake.isRunning());
    product.startNotificationCheck();
    auto* advertisement = product.getAdvertisement();
    ASSERT_NE (advertisement, nullptr);
    ASSERT_TRUE (runLoopUntil ([advertisement] { return advertisement->getBox() != nullptr; }, 15000));

    // A 1024 x 512 picture fitted into 512 x 512, edges counted inclusively.
    auto* holder = advertisement->getHolder();
    // Halving gives 512 x 256, and the inclusive edges add one to each side.
    EXPECT_EQ (holder->getWidth(), 513);
    EXPECT_EQ (holder->getHeight(), 257);
    EXPECT_EQ (advertisement->getPictureButton()->getName(), "mainImageButton");
    EXPECT_EQ (advertisement->getPictureButton()->getBounds(), holder->getLocalBounds());

    auto* products = findNamed (product, "productsButton");
    ASSERT_NE (products, nullptr);
    const auto target = product.getLocalArea (products, products->getLocalBounds());
    // contains() leaves out the right and bottom edges, so one pixel of slack admits a tip lying
    // exactly on the button's border.
    EXPECT_TRUE (target.expanded (1).contains (advertisement->getBox()->getPlacement().tip))
        << target.toString() << " " << advertisement->getBox()->getPlacement().tip.toString();
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), advertisement->getBox());

    // triggerClick() only posts the click; the loop has to run before the box can close.
    advertisement->getPictureButton()->triggerClick();
    ASSERT_TRUE (runLoopUntil ([advertisement] { return advertisement->getBox() == nullptr; }));
    // Leaves time for a second page to open, which the exact list below would reveal.
    runLoop (50);
    EXPECT_EQ (product.openedPages, juce::StringArray ({ "xdg-open|https://example.org/news" }));
    EXPECT_EQ (advertisement->getHolder(), nullptr);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // Seen: a second check shows nothing.
    QuorNotification seen;
    // Only the id is filled in, so the lookup has to succeed by id alone.
    seen.notificationId = "note-1";
    EXPECT_TRUE (advertisement->getCenter().hasSeenNotification (seen));
    product.startNotificationCheck();
    runLoopUntil ([advertisement] { return ! advertisement->getCenter().isFetching(); });
    runLoop (100);
    EXPECT_EQ (advertisement->getBox(), nullptr);
    EXPECT_EQ (product.openedPages.size(), 1);
}

TEST_F (TestProductTest, SignUpDialogSendsOneRequestOnReturnAndNoneOnEscape)
{
    ASSERT_TRUE (fake.isRunning());

    // Escape goes first because the log is never cleared: it must still show no request after the
    // first pass and exactly one after the second.
    for (const bool confirm : { false, true })
    {
        product.shareItemChosen (11);
        auto* dialog = dynamic_cast<KwEmailSignupDialog*> (findNamed (product, "EmailSignup"));
        ASSERT_NE (dialog, nullptr);
        // Becomes null when the dialog is deleted, which is how the wait below notices its end
        // without touching freed memory.
        juce::Component::SafePointer<KwEmailSignupDialog> safe (dialog);
        EXPECT_EQ (dialog->getBounds().getWidth(), 300);
        EXPECT_EQ (dialog->getOkButton()->getBounds(), juce::Rectangle<int> (155, 137, 71, 22));
        ASSERT_TRUE (runLoopUntil ([dialog] { return ! dialog->getAnimator().isAnimating (dialog); }));
        EXPECT_EQ (dialog->getY(), -25);

        dialog->getEmailBox()->setText ("me@example.org");
        const auto key = confirm ? juce::KeyPress (juce::KeyPress::returnKey) : juce::KeyPress (juce::KeyPress::escapeKey);
        // With shift held the same key is refused, so the dialog stays open for the plain key that
        // follows.
        EXPECT_FALSE (dialog->keyPressed (juce::KeyPress (key.getKeyCode(), juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (dialog->keyPressed (key));
        EXPECT_TRUE (dialog->keyPressed (key));    // during the slide-out: ignored
        ASSERT_TRUE (runLoopUntil ([&safe] { return safe == nullptr; }, 15000));
        EXPECT_EQ (countRequests (fake.getLog(), "newsletterparams"), confirm ? 1 : 0);
    }
    // The address is percent-encoded, and the closing space shows that nothing follows the
    // message.
    EXPECT_TRUE (fake.getLog().contains ("newsletterparams.php?email=me%40example.org&message=InApp%20Email%20Signup%3AMorvane "))
        << fake.getLog();
}

TEST_F (TestProductTest, ShareMenuOffersTheSignUpDialogAndTheRecommendedApps)
{
    ASSERT_TRUE (fake.isRunning());
    product.createShareController();
    auto& panel = *product.getShareParts().panel;
    ASSERT_TRUE (runLoopUntil ([&panel] { return ! panel.isLoadingRecommendedApps(); }, 15000));
    ASSERT_EQ (panel.getRecommendedApps().size(), 3u);

    juce::Component button;
    product.addAndMakeVisible (button);
    button.setBounds (500, 20, 40, 30);
    product.showSharePopup (&button);
    ASSERT_NE (product.getShareParts().box, nullptr);

    EXPECT_NE (panel.findItemButton (11), nullptr);
    EXPECT_EQ (panel.findItemButton (9), nullptr);
    // The three recommended apps take consecutive ids from 15050.
    for (int id = 15050; id <= 15052; ++id)
        EXPECT_NE (panel.findItemButton (id), nullptr) << id;
    // Two sections of five entries (278), then the section's 30 and three rows of 45.
    EXPECT_EQ (panel.getHeight(), 278 + 30 + 3 * 45);

    // The popup was opened for this local button, so it is closed before the button leaves the
    // product.
    product.closeSharePopup();
    product.removeChildComponent (&button);
    EXPECT_EQ (panel.getRecommendedApps().size(), 3u);
}
