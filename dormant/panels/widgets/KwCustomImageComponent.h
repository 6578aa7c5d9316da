#pragma once

#include "imaging/pixels/KwImageRgbaBytes.h"
#include "imaging/pixels/KwSmartPtr.h"
#include "widgets/KwComponent.h"
#include "widgets/KwControlChangedCallback.h"
#include "widgets/KwImageButton.h"

#include <functional>
#include <memory>
#include <vector>

/** Told of the pictures a KwCustomImageComponent receives. Objects are never deleted through it. */
class KwCustomImageComponentCallback
{
public:
    /** Whether this listener wants the decoded picture of a chosen file; true by default. A
        listener that answers false receives only the file's path.
    */
    virtual bool wantsPicture() { return true; }

    /** A picture was chosen (picture and the file's full path; the path is empty when the file
        does not exist as a file), or it was removed or declined (null). Keep the picture by
        copying the reference.
    */
    virtual void pictureChanged (const KwRef<KwImageRgbaBytes>& picture, const juce::String& path)
    {
        (void) picture;
        (void) path;
    }

    /** The file chooser was closed without a choice. */
    virtual void chooserCancelled() {}

    /** The close button was clicked; sent before the picture is removed. */
    virtual void closeClicked() {}

protected:
    ~KwCustomImageComponentCallback() = default;
};

/** A row in which the user supplies a picture of their own: a caption at the right, a 50 x 50
    thumbnail button that opens a file chooser ("Image Selection"), acceptance of dropped picture
    files, and a small close button that takes the picture away again.

    A chosen or dropped file puts the row into the holding state (close button shown) before it is
    read; every listener that wants the picture gets it decoded (once for each), and the row shows a
    thumbnail of it centred on a transparent 200 x 200 square. A file that cannot be decoded leaves
    the placeholder and reaches only the listeners that declined the picture. The row keeps only
    the thumbnail. Message thread only.
*/
class KwCustomImageComponent : public KwComponent,
                               public KwControlChangedCallback,
                               public juce::Button::Listener,
                               public juce::FileDragAndDropTarget
{
public:
    /** @param name     not used: the row's component name stays empty
        @param caption  the caption's text
    */
    KwCustomImageComponent (const juce::String& name, const juce::String& caption);
    ~KwCustomImageComponent() override;

    /** Appends a listener (not owned); listeners are told in the order they were added. */
    void addListener (KwCustomImageComponentCallback* listener);

    /** Reads file for the listeners (see the class comment). */
    virtual void loadFile (const juce::File& file);

    /** Shows picture's thumbnail in the button (and the close button), or the placeholder for null. */
    virtual void setPicture (const KwImageRgbaBytes* picture);

    /** Shows the placeholder. */
    virtual void resetPicture();

    /** Removes the picture (close button hidden, placeholder shown) and tells every listener
        pictureChanged (null, "").
    */
    virtual void clear();

    /** Opens the file chooser; a chosen file goes to loadFile, a cancelled chooser reaches every
        listener as chooserCancelled.
    */
    virtual void chooseFile();

    void update() override {}
    void controlChanged (juce::Component*) override {}
    void buttonClicked (juce::Button* clicked) override;

    /** True when one of the files' names ends, ignoring case, in JPG, PNG, JPEG, TIF or TIFF. */
    bool isInterestedInFileDrag (const juce::StringArray& files) override;

    /** Loads the first dropped file whose name passes isInterestedInFileDrag's test. */
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** The name test of dropped files (no dot is needed: "xjpg" passes). */
    static bool hasPictureName (const juce::String& path);

    /** The preview handed on with a picture: the picture fitted into 300 x 300 (bilinear). */
    static KwRef<KwImageRgbaBytes> makePreview (const KwImageRgbaBytes& picture);

    /** The thumbnail shown: picture fitted into a transparent 200 x 200 square (area average). */
    static KwRef<KwImageRgbaBytes> makeThumbnail (const KwImageRgbaBytes& picture);

    bool holdsPicture() const noexcept { return hasPicture; }
    KwImageButton& getPictureButton() noexcept { return *pictureButton; }
    KwImageButton& getCloseButton() noexcept { return *closeButton; }
    juce::Label& getCaptionLabel() noexcept { return *captionLabel; }

protected:
    /** Shows the chooser and calls done with the chosen file, or with a default File when it was
        cancelled. The default asks the workspace controller for the program's own file dialog
        (KwWorkspaceController::chooseFileToOpen) and waits for it; without a controller nothing
        is chosen. done is not called once the row has gone.
    */
    virtual void runFileChooser (std::function<void (const juce::File&)> done);

private:
    void showPlaceholder();

    std::vector<KwCustomImageComponentCallback*> listeners;
    bool hasPicture = false;
    KwImageButton* closeButton = nullptr;    // child "KwCustomImageComponentCloseButton"
    juce::Label* captionLabel = nullptr;     // child "KwLabelColorPickerLabel"
    KwImageButton* pictureButton = nullptr;  // child "KwCustomImageComponentButton"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwCustomImageComponent)
};

/** An empty component whose painting its owner does. */
class KwPaintComponentCallback
{
public:
    virtual ~KwPaintComponentCallback() = default;

    /** Paints component into g. */
    virtual void paintComponent (juce::Component& component, juce::Graphics& g) = 0;
};

/** A component painted by its painter (not owned; must outlive it); it draws nothing itself. */
class KwPaintComponent : public KwComponent
{
public:
    KwPaintComponent (const juce::String& name, KwPaintComponentCallback& painter);
    ~KwPaintComponent() override;

    void paint (juce::Graphics& g) override;

private:
    KwPaintComponentCallback& painter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KwPaintComponent)
};
