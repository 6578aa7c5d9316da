#pragma once

#include "dormant/panels/widgets/KwCustomImageComponent.h"
#include "widgets/GenericImageListCallback.h"
#include "widgets/EaseComponentAnimator.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"

#include <cstdint>
#include <vector>

class GenericImageList;
class KwColorPickerStandAlone;
class KwLabelSegmentController;
class KwNewProjectImageSizeButton;
class KwNewProjectTextBoxItem;
class KwNewProjectWizard;

/** What the new-project wizard hands over (the receiver owns it). */
struct KwNewProjectSettings
{
    int width = 0;
    int height = 0;
    int backgroundMode = 1;                    ///< 0 a picture (imagePath), 1 a plain colour, 2 a paper
    std::uint32_t backgroundColour = 0;        ///< packed: alpha, red, green, blue from the lowest byte
    juce::String textureName;                  ///< entry name of the paper
    juce::String imagePath;                    ///< empty when no picture was chosen
};

/** The owner of a new-project wizard (not owned by it). */
class KwNewProjectWizardCallback
{
public:
    virtual ~KwNewProjectWizardCallback() = default;
    /** The user's choice; the receiver takes ownership. */
    virtual void createNewProject (KwNewProjectSettings* settings) = 0;
    virtual void newProjectWizardClosed (KwNewProjectWizard* wizard) { (void) wizard; }
    virtual void openProjectRequested (KwNewProjectWizard* wizard) { (void) wizard; }
};

/** The start panel for an empty project: a background (a picture of the user's own, a plain
    colour or a paper), a canvas size (Square 3000 x 3000, Tall 2376 x 3360, Wide 3360 x 2376 or a
    custom width and height) or a dropped picture, and "New Project", which hands a
    KwNewProjectSettings to the owner and closes the wizard. The left part pages through tips.
    The choices are remembered in the settings file under keys starting "newProjectWizard".

    The owner creates it with new, gives it its bounds, adds it over the workspace and calls
    buildPanel; closing (New Project, a drop, a chosen picture, a click on the canvas) deletes it.
    A size below 1 is refused (the wizard stays open). Message thread only.
*/
class KwNewProjectWizard : public KwComponent,
                           public juce::Button::Listener,
                           public KwControlChangedCallback,
                           public GenericImageListCallback,
                           public KwCustomImageComponentCallback,
                           public juce::FileDragAndDropTarget,
                           public juce::MultiTimer,
                           public KwPaintComponentCallback
{
public:
    /** The timer that finishes the wizard after a picture was chosen ("DONE"). */
    static constexpr int doneTimerId = 1146048069;

    KwNewProjectWizard (KwNewProjectWizardCallback* owner, std::vector<juce::Image> tipPictures,
                        juce::StringArray tipCaptions, const juce::String& moreInfoUrl);
    ~KwNewProjectWizard() override;

    virtual void resetState();
    virtual bool isBuilt() const noexcept { return container != nullptr; }
    virtual void buildPanel();
    /** Tells the owner, removes the children, hides and deletes the wizard. */
    virtual void closeWizard();

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override {}
    void update() override {}

    void buttonClicked (juce::Button* button) override { controlChanged (button); }
    void controlChanged (juce::Component* sender) override;
    void imageListItemSelected (GenericImageList* list, int index) override;

    bool wantsPicture() override { return true; }
    void pictureChanged (const KwRef<KwImageRgbaBytes>& picture, const juce::String& path) override;
    void chooserCancelled() override;
    void closeClicked() override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback (int timerId) override;
    void paintComponent (juce::Component& component, juce::Graphics& g) override;

    /** The size of a size mode (0 Square, 1 Tall, 2 Wide); false for any other mode. */
    static bool presetSize (int sizeMode, int& width, int& height) noexcept;

    /** The value a number item's text stands for: leading digits with an optional sign; 0 without. */
    static int parseNumber (const juce::String& text) noexcept;

    // The state the controls write and the owner reads.
    int currentTip = 0;
    int backgroundMode = 1;
    int sizeMode = 2;
    std::uint32_t backgroundColour = 0xffffffff;
    juce::String textureName { "sketch00" };
    juce::String imagePath;
    int projectWidth = 4000, projectHeight = 2500;
    bool ignoreNextFocusLoss = false;

    // Children, for owners and tests (null before buildPanel).
    KwComponent* container = nullptr;
    KwComponent* startStrip = nullptr;
    KwComponent* customSizePanel = nullptr;
    juce::Label* captionLabel = nullptr;
    KwLabelSegmentController* backgroundControl = nullptr;
    KwCustomImageComponent* pictureComponent = nullptr;
    KwColorPickerStandAlone* colourPicker = nullptr;
    GenericImageList* imageList = nullptr;
    KwNewProjectImageSizeButton* sizeTiles[4] {};
    KwNewProjectTextBoxItem* widthItem = nullptr;
    KwNewProjectTextBoxItem* heightItem = nullptr;
    juce::Button* rightButton = nullptr;
    juce::Button* leftButton = nullptr;
    juce::Button* doneButton = nullptr;
    juce::Button* urlButton = nullptr;
    juce::Button* openProjectButton = nullptr;
    std::vector<juce::ImageComponent*> tipDots;

    EaseComponentAnimator& getAnimator() noexcept { return animator; }

protected:
    /** Makes the picture component of the "Image" background (a plain KwCustomImageComponent). */
    virtual std::unique_ptr<KwCustomImageComponent> createPictureComponent();

private:
    void forgetChildren();
    void selectSizeTile (int index);
    void handleTail();
    void storeInt (const char* key, int value);
    void showBackgroundControl();
    void moveStartStrip (int y);
    juce::Button* makeArrowButton (const juce::String& name, const juce::String& normal, const juce::String& over,
                                   const juce::String& expression);

    KwNewProjectWizardCallback* owner = nullptr;
    EaseComponentAnimator animator;
    std::vector<juce::Image> tipPictures;
    juce::StringArray tipCaptions;
    juce::String moreInfoUrl;
    juce::Component* canvas = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwNewProjectWizard)
};
