#include "document/CommandLine.h"
#include "support/HostileFiles.h"
#include "support/TestFiles.h"
#include "WorkspaceTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    void writeBytes (const juce::File& file, const HostileFiles::Bytes& bytes)
    {
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size())) << file.getFullPathName();
    }
}

using OpeningAlertTest = BuiltWorkspaceTest;

// A dropped picture once said only 'could not be opened.' where the open dialog said why, a name
// in a folder that may not be entered was handed over as one that does not exist, and a file that
// may not be read gave no reason by any route. Every route now says what the reader found, over
// changed work without asking first, and the work stays as it was.
TEST_F (OpeningAlertTest, EveryRouteSaysWhyAPictureCannotBeOpened)
{
    // The files sit where the user the test acts as reaches them, but for the two it may not read.
    TestFiles::UserFolder shared;
    const auto picture = TestPictures::makePhotoLike (40, 30, 5);
    const auto missing = shared.getChildFile ("gone.jpg");
    const auto locked = shared.getChildFile ("locked.png");
    const auto closed = shared.getChildFile ("closed");
    const auto inClosed = closed.getChildFile ("k.png");
    const auto huge = shared.getChildFile ("huge.png");
    const auto notPicture = shared.getChildFile ("notes.jpg");
    const auto loop = shared.getChildFile ("loop.jpg");
    {
        juce::MemoryBlock png;
        juce::MemoryOutputStream out (png, false);
        ASSERT_TRUE (PNGImageFormat::writePicture (*picture, {}, out));
        out.flush();
        ASSERT_TRUE (locked.replaceWithData (png.getData(), png.getSize()));
        ASSERT_TRUE (closed.createDirectory());
        ASSERT_TRUE (inClosed.replaceWithData (png.getData(), png.getSize()));
    }
    writeBytes (huge, HostileFiles::pngBlack (16385, 16384));
    ASSERT_TRUE (notPicture.replaceWithText ("a note"));
    ASSERT_EQ (::symlink ("loop.jpg", loop.getFullPathName().toRawUTF8()), 0);
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);
    // Root's own folder is another owner's to the user the test acts as; a user's own folder
    // shuts that user out by its mode alone.
    ASSERT_EQ (::chmod (closed.getFullPathName().toRawUTF8(), TestFiles::userModesBind() >= 0 ? 0700 : 0), 0);

    struct Reason { const char* what; juce::File file; juce::String alert; };
    const Reason reasons[] = {
        { "missing", missing, "The file \"gone.jpg\" does not exist." },
        { "permission denied", locked, "The file \"locked.png\" could not be opened: permission denied." },
        { "a folder that may not be entered", inClosed, "The file \"k.png\" could not be opened: permission denied." },
        { "too large", huge, "The file \"huge.png\" could not be opened: the picture is too large." },
        { "not a picture", notPicture, "The file \"notes.jpg\" could not be opened as a picture." },
        { "a link loop", loop, "The file \"loop.jpg\" could not be opened: too many levels of symbolic links." },
    };

    // The three ways of Get Photo ask the file dialog, which the test answers.
    const auto getPhotoBy = [this] (std::function<void()> ask)
    {
        return [this, ask] (const juce::File& file)
        {
            controller->chosenFiles.push_back (file);
            const auto asked = controller->chooserRequests.size();
            ask();
            EXPECT_TRUE (runLoopUntil ([&] { return controller->chooserRequests.size() > asked; }));
        };
    };
    const auto ctrlO = getPhotoBy ([this]
    {
        const juce::KeyPress key ('o', juce::ModifierKeys::commandModifier, 0);
        EXPECT_TRUE (controller->getCommandManager()->getKeyMappings()->keyPressed (key, controller.get()));
    });
    const auto toolbar = getPhotoBy ([this]
    {
        auto* button = dynamic_cast<juce::Button*> (controller->findControl ("getPhotoButton"));
        ASSERT_NE (button, nullptr);
        button->triggerClick();
    });
    const auto menu = getPhotoBy ([this]
    {
        // As the menu bar does once the item is picked.
        const auto fileMenu = controller->getMenuForIndex (0, "File");

        for (juce::PopupMenu::MenuItemIterator it (fileMenu); it.next();)
            if (it.getItem().text == "Get Photo..." && it.getItem().commandManager != nullptr)
            {
                juce::ApplicationCommandTarget::InvocationInfo info (it.getItem().itemID);
                info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
                EXPECT_TRUE (it.getItem().commandManager->invoke (info, true));
                return;
            }

        ADD_FAILURE() << "no Get Photo... item";
    });
    // A first launch opens what its command line names (a name that is not there is ignored,
    // as the command line's rule says); a second launch hands the name over.
    const auto launch = [this] (const juce::File& file)
    {
        if (CommandLine::namesSomething (file.getFullPathName()))
            controller->openDocumentFile (CommandLine::toFile (file.getFullPathName()));
    };
    const auto secondLaunch = [this] (const juce::File& file) { controller->openHandedOver (file); };
    const auto drop = [this] (const juce::File& file) { controller->filesDropped ({ file.getFullPathName() }, 10, 10); };

    struct Route { const char* what; std::function<void (const juce::File&)> open; bool saysMissing; };
    const Route routes[] = {
        { "Ctrl+O", ctrlO, true }, { "the toolbar", toolbar, true }, { "the menu", menu, true },
        { "a launch", launch, false }, { "a second launch", secondLaunch, true }, { "a drop", drop, true },
    };

    openAndWait (writePicture ("good.png", *TestPictures::makePhotoLike (80, 60, 4)));
    setStrength (0.3f);
    waitForRender();
    const auto* pictureBefore = controller->getFullSizePicture();
    const TestFiles::ActingAsUser user;

    for (const auto& route : routes)
        for (const auto& reason : reasons)
        {
            SCOPED_TRACE (juce::String (route.what) + ", " + reason.what);
            controller->alerts.clear();

            route.open (reason.file);

            const bool says = route.saysMissing || reason.file != missing;
            EXPECT_EQ (controller->alerts.joinIntoString ("\n"), says ? "Open Image: " + reason.alert : juce::String());
            EXPECT_EQ (controller->openQuestions, 0);
            EXPECT_EQ (controller->getFullSizePicture(), pictureBefore);
            EXPECT_TRUE (controller->hasUnsavedChanges());
        }
}
