#pragma once

#include "app/MorvaneAppComponent.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/WorkspaceFileChooser.h"
#include "assets/EmbeddedImages.h"
#include "imaging/embedded/ImageResourceRegistry.h"
#include "imaging/formats/PngFormat.h"
#include "layers/LayerManager.h"
#include "layers/Watercolor.h"
#include "support/TestPictures.h"
#include "widgets/KwActivityContainer.h"
#include "AppTestSupport.h"
#include "product/TestWorkingBox.h"

#include <deque>
#include <functional>

/** The product's controller with its questions, file dialogs and alerts answered by the test. */
struct WorkspaceController : public MorvaneAppComponent
{
    std::deque<juce::File> chosenFiles;              ///< answers of the file dialogs, in order
    std::vector<FileChooserRequest> chooserRequests;
    SaveChangesAnswer saveAnswer = SaveChangesAnswer::no;
    int saveQuestions = 0;
    SaveChangesAnswer quitAnswer = SaveChangesAnswer::no;   ///< the "Save changes?" answer at quit
    int quitQuestions = 0;
    SaveChangesAnswer openAnswer = SaveChangesAnswer::no;   ///< the "Save changes?" answer before an opening
    int openQuestions = 0;
    bool asksInItsBox = false;   ///< the opening's and the quit's questions go to the real question box
    bool acceptProposedFile = false;   ///< save dialogs answer with the file they propose
    /** When set, answers every file dialog (a test may run the real dialog with the request). */
    std::function<juce::File (const FileChooserRequest&)> answerDialog;
    bool replaceAnswer = true;
    int replaceQuestions = 0;
    bool replacesInItsBox = false;   ///< "Replace Preset?" goes to the real question box
    juce::StringArray alerts;
    bool dropsProjects = false;

    bool acceptsDroppedProjects() override { return dropsProjects; }

    /** The side of the working picture's box (see TestWorkingBox). */
    float workingBoxSide = TestWorkingBox::side;
    KwFloatRect getWorkingSizeBox() override { return { 0.0f, 0.0f, workingBoxSide, workingBoxSide }; }

    juce::File chooseFile (const FileChooserRequest& request) override
    {
        chooserRequests.push_back (request);

        if (answerDialog != nullptr)
            return answerDialog (request);

        if (acceptProposedFile && request.saving)
            return request.startingFile;

        if (chosenFiles.empty())
            return {};

        auto file = chosenFiles.front();
        chosenFiles.pop_front();
        return file;
    }

    SaveChangesAnswer askToSaveChanges() override { ++saveQuestions; return saveAnswer; }
    SaveChangesAnswer askToSaveBeforeQuit() override
    {
        ++quitQuestions;
        return asksInItsBox ? MorvaneAppComponent::askToSaveBeforeQuit() : quitAnswer;
    }

    void askToSaveBeforeOpening (const juce::File& next, std::function<void (SaveChangesAnswer)> answered) override
    {
        ++openQuestions;

        if (asksInItsBox)
            MorvaneAppComponent::askToSaveBeforeOpening (next, std::move (answered));
        else
            answered (openAnswer);
    }
    bool confirmReplacePreset (const juce::String& name) override
    {
        ++replaceQuestions;
        return replacesInItsBox ? MorvaneAppComponent::confirmReplacePreset (name) : replaceAnswer;
    }
    void showFileAlert (const juce::String& title, const juce::String& message) override { alerts.add (title + ": " + message); }

    /** Records the texts of the status windows the activity jobs take down. */
    void endModal (juce::Component* component) override
    {
        if (auto* status = dynamic_cast<KwActivityContainer*> (component))
            statusTexts.addIfNotAlreadyThere (status->getText());

        MorvaneAppComponent::endModal (component);
    }

    juce::StringArray statusTexts;

    PictureDocument& getDocument() noexcept { return document; }
    KwUndo& getUndoStack() noexcept { return undoStack; }
    PreviewRenderControl* getPreviewControl() noexcept { return previewControl.get(); }
};

/** A started controller in a fresh per-user folder, with helpers to open pictures and change the
    effect's settings the way its panel does. */
class WorkspaceTest : public AppTest
{
protected:
    WorkspaceTest()
    {
        controller = std::make_unique<WorkspaceController>();
        controller->startup();
        controller->setSize (1000, 700);
    }

    ~WorkspaceTest() override
    {
        waitForRender();
        controller.reset();
    }

    /** Writes picture as a PNG file in the scratch folder. */
    juce::File writePicture (const juce::String& name, const KwImageRgbaBytes& picture)
    {
        const auto file = home.getChildFile (name);
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (PNGImageFormat::writePicture (picture, {}, out));
        return file;
    }

    /** Runs the message loop until no preview render runs (at most about 60 s). */
    void waitForRender()
    {
        for (int i = 0; i < 3000 && controller != nullptr && controller->isRendering(); ++i)
            runLoop (20);
    }

    /** Runs the message loop until a deferred id has fired and its work ended. */
    void waitForTimer (int id)
    {
        for (int i = 0; i < 3000 && controller->isTimerRunning (id); ++i)
            runLoop (20);

        waitForRender();
    }

    Watercolor* watercolor() const
    {
        return dynamic_cast<Watercolor*> (controller->getLayerStack()->getEffectLayer());
    }

    /** Moves the strength slider: the value goes into the layer, which asks for a snapshot. */
    void setStrength (float value)
    {
        auto* layer = watercolor();
        ASSERT_NE (layer, nullptr);
        auto s = layer->getSettings();
        s.overallStrength = value;
        layer->setSettings (s);
        layer->requestUndoSnapshot();
    }

    float strength() const
    {
        auto* layer = watercolor();
        return layer != nullptr ? layer->getSettings().overallStrength : -1.0f;
    }

    /** The effect layer's stored settings as text (for equality checks). */
    juce::String effectSettingsText() const
    {
        auto* layer = controller->getLayerStack()->getEffectLayer();

        if (layer == nullptr)
            return {};

        KwPropertySet set;
        layer->saveSettings (set, LayerStorageOptions());
        set.setValue ("type", layer->getClassName());
        return set.createPlistXml()->toString();
    }

    SettingsFile& settings() const { return *controller->getSettings(); }
    bool freshProject() const { return settings().getBoolValue (SettingsKeys::freshProject, true); }
    juce::String imagePath() const { return settings().getValue (SettingsKeys::imagePath); }

    std::unique_ptr<WorkspaceController> controller;
};

/** A WorkspaceTest whose controller has its interface built (toolbar, effect panel, style browser
    with the built-in styles, pan tool), as the main window builds it.
*/
class BuiltWorkspaceTest : public WorkspaceTest
{
protected:
    BuiltWorkspaceTest()
    {
        if (getImageResourceRegistry().size() == 0)
            registerEmbeddedImages();

        controller->buildInterface();
        controller->setTooltips();
    }

    /** Opens file and waits for its preview. */
    void openAndWait (const juce::File& file)
    {
        waitForRender();
        ASSERT_TRUE (controller->openImage (file, false));
        waitForRender();
    }
};

/** A window of its own holding content (which keeps its size) with its top-left corner at
    topLeft, shown; it lets go of content when it goes. */
class ContentWindow : public juce::DocumentWindow
{
public:
    ContentWindow (const juce::String& title, juce::Component& content, juce::Point<int> topLeft)
        : juce::DocumentWindow (title, juce::Colours::darkgrey, 0, true)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&content, true);
        setTopLeftPosition (topLeft);
        setVisible (true);
    }

    ~ContentWindow() override { clearContentComponent(); }
};
