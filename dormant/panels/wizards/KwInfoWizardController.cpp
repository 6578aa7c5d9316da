/*
 * Shows a list of pictures one page at a time in a modal window, with a navigation bar below that
 * also takes a newsletter sign-up. Paging runs through buttonClicked: the constructor calls it
 * with null to set the first state and a click on the picture calls it as the right arrow. It
 * updates currentPage, which paint and the page dots read. The sign-up runs apart from this and
 * reports back through signUpAnswered. The window deletes itself in close and filesDropped, so
 * nothing may touch it after either call, and posted callbacks hold a SafePointer.
 */
#include "dormant/panels/wizards/KwInfoWizardController.h"

#include "dormant/panels/widgets/KwAlertFadeMessage.h"
#include "dormant/panels/wizards/KwDormantPanelHost.h"
#include "dormant/panels/wizards/WizardPictures.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "online/NewsletterSignup.h"
#include "widgets/KwImageButton.h"
#include "widgets/KwImageComponent.h"
#include "widgets/KwThreeImageButton.h"
#include "widgets/KwWorkspaceController.h"

namespace
{
    juce::Image dotPicture (bool selected)
    {
        // The interface picture is preferred; the drawn dot stands in when that picture is not
        // valid.
        auto image = getInterfaceImage (selected ? "swipe_dot_active" : "swipe_dot_normal");
        return image.isValid() ? image : WizardPictures::pageDot (selected);
    }
}

KwInfoWizardController::KwInfoWizardController (std::vector<juce::Image> pictures, const juce::String& url, int barHeight)
    : KwComponent ("kwInfoWizardController"), navigationBarHeight (juce::jmax (0, barHeight)),
      pagePictures (std::move (pictures)), infoUrl (url)
{
    // The names given here matter, since buttonClicked tells the buttons apart by name. The
    // returned pointer does not own the button, which belongs to the child list.
    const auto arrow = [this] (const char* name, const char* normalName, const char* overName)
    {
        auto button = std::make_unique<KwImageButton> (name);
        const auto normal = getInterfaceImage (normalName), over = getInterfaceImage (overName);
        button->setImages (false, true, true, normal, 1.0f, {}, over, 0.8f, {}, over, 1.0f, {});
        auto* added = addOwnedChild (std::move (button));
        added->addListener (this);
        return added;
    };
    leftButton = arrow ("leftButton", "tool_arrowL", "tool_arrowL-hover");
    rightButton = arrow ("rightButton", "tool_arrowR", "tool_arrowR-hover");

    urlButton = addOwnedChild (std::make_unique<KwThreeImageButton> ("urlButton", "More Info...", false));
    urlButton->addListener (this);

    auto caption = std::make_unique<juce::Label> ("emailCaptionLabel", "Newsletter:");
    caption->setFont (juce::Font (12.0f, juce::Font::plain));
    caption->setColour (juce::Label::textColourId, juce::Colour (250, 250, 250));
    caption->setJustificationType (juce::Justification::centredRight);
    caption->setInterceptsMouseClicks (false, false);
    emailCaption = addOwnedChild (std::move (caption));

    emailEditor = addOwnedChild (std::make_unique<juce::TextEditor> ("emailEditor"));
    emailEditor->setMultiLine (false, false);
    emailEditor->setTextToShowWhenEmpty ("E-mail address", juce::Colours::grey);
    emailEditor->addListener (this);

    submitButton = addOwnedChild (std::make_unique<KwThreeImageButton> ("submitButton", "Sign Up", true));
    submitButton->addListener (this);

    // One dot is made per picture, here only, so a dot's index is also its page number.
    for (size_t i = 0; i < pagePictures.size(); ++i)
    {
        auto dot = std::make_unique<KwImageComponent> ("pageDot" + juce::String ((int) i));
        dot->setInterceptsMouseClicks (false, false);
        pageDots.push_back (addOwnedChild (std::move (dot)));
    }

    buttonClicked (nullptr);   // button states and dots for page 0
}

KwInfoWizardController::~KwInfoWizardController()
{
    signup.reset();   // joins the request's thread; no answer arrives afterwards
    for (auto* b : { leftButton, rightButton, urlButton, submitButton })
        b->removeListener (this);
    emailEditor->removeListener (this);
    deleteOwnedChildren();
}

bool KwInfoWizardController::isSigningUp() const
{
    // The request object is kept after it has answered, so its existence alone does not mean that
    // one is running.
    return signup != nullptr && signup->isBusy();
}

void KwInfoWizardController::layoutPanel()
{
    repaint();
    // The 2-pixel inset leaves room for the outer half of the 3-pixel outline drawn in paint.
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    // The path is kept between layouts and addBubble appends to it, so the old shape has to go
    // first.
    background.clear();
    background.addBubble (juce::Rectangle<float> (area.getX(), area.getY(), juce::jmax (0.0f, area.getWidth()),
                                                  juce::jmax (0.0f, area.getHeight())),
                          area, {}, 10.0f, 0.0f);

    const int w = getWidth(), h = getHeight();
    const int barTop = h - navigationBarHeight;
    // Centres the 30-pixel row in the bar: a bar 50 high puts it 10 below the bar's top. A bar
    // lower than 30 starts the row at its top edge.
    const int rowY = barTop + juce::jmax (0, (navigationBarHeight - 30) / 2);
    leftButton->setBounds (15, rowY, 41, 30);
    rightButton->setBounds (w - 56, rowY, 41, 30);

    // Dots are 9 wide with gaps of 10, and the last has no gap after it: three take 47 pixels. The
    // limit keeps the width at 0 when there are no pages.
    const int dotsWidth = juce::jmax (0, 19 * (int) pageDots.size() - 10);
    for (size_t i = 0; i < pageDots.size(); ++i)
        pageDots[i]->setBounds (66 + 19 * (int) i, rowY + 10, 9, 9);

    const int fieldsX = 76 + dotsWidth;
    emailCaption->setBounds (fieldsX, rowY + 3, 75, 24);
    // The 260 pixels held back cover the sign-up button, the info button and the right arrow. With
    // three dots in a window 800 wide, the fields start at 123 and the editor gets 800 - 123 - 78
    // - 260 = 339 pixels. It never gets less than 60.
    emailEditor->setBounds (fieldsX + 78, rowY + 3, juce::jmax (60, w - fieldsX - 78 - 260), 24);
    submitButton->setBounds (emailEditor->getRight() + 6, rowY + 2, 80, 25);
    urlButton->setBounds (w - 56 - 100, rowY + 2, 90, 25);
}

void KwInfoWizardController::updatePageDots()
{
    for (size_t i = 0; i < pageDots.size(); ++i)
    {
        const auto picture = dotPicture ((int) i == currentPage);
        // Images that share pixel data are the same picture, so a dot whose state did not change
        // is left alone.
        if (pageDots[i]->getImage().getPixelData() != picture.getPixelData())
            pageDots[i]->setImage (picture, juce::RectanglePlacement::stretchToFit);
    }
}

void KwInfoWizardController::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.setOpacity (1.0f);
    g.saveState();
    // Clipping to the rounded shape cuts off the picture's square corners. The clip is lifted
    // again before the outline is stroked, or its outer half would be lost.
    g.reduceClipRegion (background);
    g.setColour (juce::Colour::greyLevel (0.23f));
    g.fillPath (background);
    // Without a valid picture for the page, the grey fill is what shows.
    if (juce::isPositiveAndBelow (currentPage, (int) pagePictures.size()) && pagePictures[(size_t) currentPage].isValid()
        && h - navigationBarHeight > 0)
        g.drawImage (pagePictures[(size_t) currentPage], juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) (h - navigationBarHeight)),
                     juce::RectanglePlacement::stretchToFit);
    g.restoreState();
    g.setColour (juce::Colours::white);
    g.strokePath (background, juce::PathStrokeType (3.0f));
}

void KwInfoWizardController::buttonClicked (juce::Button* button)
{
    const int n = (int) pagePictures.size();
    // With no pictures the upper limit would be -1, so it is raised to 0 and the page stays 0.
    currentPage = juce::jlimit (0, juce::jmax (0, n - 1), currentPage);
    const auto name = button != nullptr ? button->getName() : juce::String();

    if (name == "rightButton")
    {
        if (currentPage >= n - 1)
            return;
        ++currentPage;
    }
    else if (name == "leftButton")
    {
        if (currentPage == 0)
            return;
        --currentPage;
    }
    else if (name == "urlButton")
    {
        if (auto* host = KwDormantPanelHost::host())
        {
            // The word "infoPage", in any case, selects the host's own page instead of being
            // opened as an address.
            if (infoUrl.equalsIgnoreCase ("infoPage"))
                host->showProductInfoPage();
            else
                host->openWebAddress (infoUrl);
        }
        return;
    }
    else if (name == "submitButton")
    {
        submitEmail();
        return;
    }

    // With three pages, page 0 enables only the right arrow, page 1 both and page 2 only the left.
    // With no pictures both are disabled.
    leftButton->setEnabled (currentPage > 0);
    rightButton->setEnabled (currentPage < n - 1);
    updatePageDots();
    repaint();
}

void KwInfoWizardController::mouseDown (const juce::MouseEvent& e)
{
    if (e.y > getHeight() - navigationBarHeight)
        return;
    // A click on the last picture closes the window, and with no pictures the first click does, as
    // 0 >= -1. close deletes this object, so nothing may follow it here.
    if (currentPage >= (int) pagePictures.size() - 1)
        close();
    else
        buttonClicked (rightButton);
}

void KwInfoWizardController::close()
{
    // The controller ends its modal state first; the check after it covers a window that JUCE
    // still counts as modal, even when it is not the front one.
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);
    if (isCurrentlyModal (false))
        exitModalState (0);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    delete this;
}

void KwInfoWizardController::inputAttemptWhenModal()
{
    juce::Component::SafePointer<KwInfoWizardController> safeThis (this);
    // Closing is posted because the window would otherwise be deleted inside the call JUCE is
    // making on it. Several outside clicks may each post a close; once the first has run, the
    // others find a null pointer.
    juce::MessageManager::callAsync ([safeThis]
    {
        if (auto* window = safeThis.getComponent())
            window->close();
    });
}

bool KwInfoWizardController::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto* host = KwDormantPanelHost::host();
    return host != nullptr && host->workspaceTakesFiles (files);
}

void KwInfoWizardController::filesDropped (const juce::StringArray& files, int x, int y)
{
    auto* host = KwDormantPanelHost::host();
    // Converted to the parent's coordinates now, while the window still has a parent and a
    // position in it.
    const auto position = getParentComponent() != nullptr ? getParentComponent()->getLocalPoint (this, juce::Point<int> (x, y))
                                                          : juce::Point<int> (x, y);
    // The modal state ends before the files are handed over, so the workspace receives them
    // without this window blocking it.
    if (auto* controller = KwWorkspaceController::getInstance())
        controller->endModal (this);
    if (host != nullptr)
        host->dropFilesOnWorkspace (files, position.x, position.y);
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);
    delete this;
}

void KwInfoWizardController::textEditorReturnKeyPressed (juce::TextEditor&)
{
    juce::Component::unfocusAllComponents();
    submitEmail();
}

void KwInfoWizardController::submitEmail()
{
    // Return and the button both lead here. Going on during a request would replace, and so
    // destroy, the running one.
    if (isSigningUp())
        return;

    auto* host = KwDormantPanelHost::host();
    const auto name = host != nullptr ? host->getPanelApplicationName() : juce::String ("Morvane");
    // Read again for each attempt, so a retry uses the settings as they are then.
    const auto server = MakerServer::fromSettings (host != nullptr ? host->getPanelSettings() : nullptr);

    signup = std::make_unique<NewsletterSignup> (server);
    juce::Component::SafePointer<KwInfoWizardController> safeThis (this);
    signup->submit (emailEditor->getText(), name, [safeThis] (bool sent)
    {
        if (auto* window = safeThis.getComponent())
            window->signUpAnswered (sent);
    });
}

void KwInfoWizardController::signUpAnswered (bool sent)
{
    // After a failure the field and button stay as they are, so the user can try again with the
    // same text.
    if (! sent)
    {
        new KwAlertFadeMessage ("kwInfoWizardFadeMessage",
                                "The sign-up did not go through. Please check the connection and try again.", this);
        return;
    }

    if (auto* host = KwDormantPanelHost::host())
        if (auto* settings = host->getPanelSettings())
            settings->setValue (signedUpKey, true);

    new KwAlertFadeMessage ("kwInfoWizardFadeMessage", "Registered", this);
    // The three controls remain child components after fading, so their pointers stay valid for
    // later layouts.
    animator.fadeOut (emailEditor, 1000);
    animator.fadeOut (submitButton, 1000);
    animator.fadeOut (emailCaption, 1000);
}
