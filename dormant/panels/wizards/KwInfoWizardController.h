#pragma once

#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"

#include <memory>
#include <vector>

class NewsletterSignup;

/** A modal, paged information window: each page is a picture above a navigation band that holds
    the left and right buttons, the page dots, "More Info..." and a newsletter sign-up (an address
    field, "Sign Up" and its caption). A click on a page advances; a click on the last page, or
    outside the window, closes it (leaving the modal state and deleting it). Dropped files go to
    the workspace as if they had been dropped there.

    The sign-up sends the address with the application's name alone as its message. It runs off
    the message thread (NewsletterSignup) and reports back: "Registered" and
    the setting "KwInfoWizardPageSignedUp" only when the server took the address, otherwise a
    message that the sign-up did not go through. Closing the window drops a pending answer.

    The owner creates it with new, gives it its bounds, adds it to the workspace and begins the
    modal state. Message thread only.
*/
class KwInfoWizardController : public KwComponent,
                               public juce::Button::Listener,
                               public juce::FileDragAndDropTarget,
                               public juce::TextEditor::Listener
{
public:
    static constexpr const char* signedUpKey = "KwInfoWizardPageSignedUp";

    /** @param pagePictures         one picture per page
        @param infoUrl              "infoPage" (the product's information page) or a web address
        @param navigationBarHeight  height of the band at the bottom that holds the controls
    */
    KwInfoWizardController (std::vector<juce::Image> pagePictures, const juce::String& infoUrl,
                            int navigationBarHeight = 60);
    ~KwInfoWizardController() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override { layoutPanel(); }
    void inputAttemptWhenModal() override;
    void update() override {}

    virtual void layoutPanel();
    virtual void updatePageDots();
    virtual void submitEmail();

    /** Leaves the modal state and deletes the window. */
    void close();

    void buttonClicked (juce::Button* button) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    int getCurrentPage() const noexcept { return currentPage; }
    juce::Button* getLeftButton() const noexcept { return leftButton; }
    juce::Button* getRightButton() const noexcept { return rightButton; }
    juce::Button* getUrlButton() const noexcept { return urlButton; }
    juce::Button* getSubmitButton() const noexcept { return submitButton; }
    juce::TextEditor* getEmailEditor() const noexcept { return emailEditor; }
    const std::vector<juce::ImageComponent*>& getPageDots() const noexcept { return pageDots; }
    /** True while a sign-up waits for its answer. */
    bool isSigningUp() const;

private:
    void signUpAnswered (bool sent);

    int currentPage = 0;
    int navigationBarHeight = 60;
    std::vector<juce::Image> pagePictures;
    juce::Button* rightButton = nullptr;        // child
    juce::Button* leftButton = nullptr;         // child
    juce::Button* urlButton = nullptr;          // child
    juce::Button* submitButton = nullptr;       // child
    juce::TextEditor* emailEditor = nullptr;    // child
    juce::Label* emailCaption = nullptr;        // child
    std::vector<juce::ImageComponent*> pageDots;
    EaseComponentAnimator animator;
    juce::Path background;
    juce::String infoUrl;
    std::unique_ptr<NewsletterSignup> signup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwInfoWizardController)
};
