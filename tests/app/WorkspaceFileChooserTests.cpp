#include "app/WorkspaceFileChooser.h"
#include "platform/NativePath.h"
#include "support/MessageLoop.h"
#include "support/QuestionBoxAnswer.h"
#include "support/TestFiles.h"
#include "support/X11Probe.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A scratch folder whose entries are made under their raw bytes. */
    struct ByteNamedFolder
    {
        TestFiles::ScratchFolder scratch;
        const std::string root = NativePath::toBytes (scratch.get());

        /** The entry called name (bytes), as the program holds it. */
        juce::File at (const std::string& name) const { return NativePath::resolve (NativePath::toText (name.c_str()), scratch.get()); }

        juce::File file (const std::string& name, const std::string& contents = "x") const
        {
            std::ofstream (root + "/" + name, std::ios::binary) << contents;
            return at (name);
        }

        juce::File folder (const std::string& name) const
        {
            EXPECT_EQ (::mkdir ((root + "/" + name).c_str(), 0755), 0) << name;
            return at (name);
        }
    };

    FileChooserRequest savePicture (const juce::File& proposal)
    {
        FileChooserRequest request;
        request.title = "Save Image Location";
        request.pattern = "*.jpg;*.jpeg;*.png;*.tif";
        request.startingFile = proposal;
        request.saving = true;
        request.warnAboutOverwriting = true;
        return request;
    }

    FileChooserRequest openPicture (const juce::File& folder)
    {
        FileChooserRequest request;
        request.title = "Image Selection";
        request.pattern = "*.jpg;*.jpeg;*.png;*.tiff;*.tif";
        request.startingFile = folder;
        return request;
    }

    std::vector<std::string> shownNames (FolderBrowser& browser)
    {
        std::vector<std::string> names;

        for (const auto& entry : browser.getListing().getEntries())
            names.push_back ((entry.isFolder ? "[" : "") + entry.shownName.toStdString() + (entry.isFolder ? "]" : ""));

        return names;
    }

    /** Return in a text box, which hands it on through a posted message: waits until a message
        posted after it has come. */
    void pressReturnIn (juce::TextEditor& box)
    {
        box.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        EXPECT_TRUE (TestMessageLoop::runUntil ([delivered] { return *delivered; }));
    }

    /** Writes the component's picture under MORVANE_WIDGET_SNAPSHOTS, else in a scratch folder. */
    void writeSnapshot (juce::Component& component, const juce::String& name)
    {
        static TestFiles::ScratchFolder scratch;
        const auto named = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", {});
        const auto file = (named.isNotEmpty() ? juce::File (named) : scratch.get()).getChildFile (name);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && juce::PNGImageFormat().writeImageToStream (component.createComponentSnapshot (component.getLocalBounds()), out));
    }
}

// The framework's listing read such names as UTF-8 (and overran its buffer): the list was empty
// and the photo could be neither seen nor chosen.
TEST (WorkspaceFileChooser, ListsAndOpensNamesThatAreNotUtf8UnderTheirOwnBytes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ByteNamedFolder folder;
    const auto photo = folder.file ("voil\xe0.jpg");
    folder.file ("caf\xe9.PNG");
    folder.file ("Zebra.Jpg");
    folder.file ("notes.txt");
    folder.file (".hidden.jpg");
    const auto photos = folder.folder ("Fotos \xe0");
    folder.file ("Fotos \xe0/inside.tif");

    WorkspaceFileChooser chooser (openPicture (folder.scratch.get()));
    auto& browser = chooser.getBrowser();
    const std::vector<std::string> all { "[Fotos \xc3\xa0]", "caf\xc3\xa9.PNG", "voil\xc3\xa0.jpg", "Zebra.Jpg" };
    EXPECT_EQ (shownNames (browser), all) << "folders first, then the pictures; letter case aside";

    chooser.selectType (1);   // JPG
    const std::vector<std::string> jpegs { "[Fotos \xc3\xa0]", "voil\xc3\xa0.jpg", "Zebra.Jpg" };
    EXPECT_EQ (shownNames (browser), jpegs);
    chooser.setSize (640, 480);
    writeSnapshot (chooser, "file-chooser-latin1.png");

    // A click shows the name readably; the file chosen is the one listed, byte for byte.
    browser.getList().selectRow (1);
    EXPECT_EQ (browser.getNameBox().getText(), juce::CharPointer_UTF8 ("voil\xc3\xa0.jpg"));
    EXPECT_EQ (NativePath::toBytes (chooser.getChosenFile()), NativePath::toBytes (photo));

    // Return in the list on a folder goes into it; the way up comes back.
    chooser.selectType (0);
    browser.getList().selectRow (0);
    browser.getList().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (browser.getFolder(), photos);
    EXPECT_EQ (shownNames (browser), std::vector<std::string> { "inside.tif" });
    EXPECT_EQ (browser.getNameBox().getText(), "") << "an open dialog names nothing in another folder";
    EXPECT_EQ (browser.getPathBox().getText(), NativePath::toDisplayText (photos.getFullPathName()));
    browser.getUpButton().triggerClick();
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return browser.getFolder() == folder.scratch.get(); }));

    // Opening answers only for a file that is there.
    chooser.enterModalState (false);
    browser.setFileName ("missing.jpg");
    pressReturnIn (browser.getNameBox());
    EXPECT_TRUE (chooser.isCurrentlyModal (false));
    browser.setFileName (photo.getFileName());
    pressReturnIn (browser.getNameBox());
    EXPECT_FALSE (chooser.isCurrentlyModal (false));
    EXPECT_EQ (NativePath::toBytes (chooser.getChosenFile()), NativePath::toBytes (photo));
}

// A Latin-1 proposal was once taken for free (the framework did not find the photo) and the
// painting went over the photo without a question.
TEST (WorkspaceFileChooser, ASavesNameKeepsItsBytesAndATakenOneIsAskedAboutThroughTheSystem)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ByteNamedFolder folder;
    const auto photo = folder.file ("caf\xe9.jpg", "the photo");

    WorkspaceFileChooser chooser (savePicture (photo));
    std::vector<juce::File> asked;
    bool replace = false;
    chooser.askToReplace = [&] (const juce::File& file) { asked.push_back (file); return replace; };
    auto& box = chooser.getBrowser().getNameBox();
    EXPECT_EQ (box.getText(), juce::CharPointer_UTF8 ("caf\xc3\xa9.jpg"));

    chooser.enterModalState (false);
    pressReturnIn (box);
    ASSERT_EQ (asked.size(), 1u) << "the photo is found under its bytes";
    EXPECT_EQ (NativePath::toBytes (asked[0]), NativePath::toBytes (photo));
    EXPECT_TRUE (chooser.isCurrentlyModal (false)) << "kept: the dialog stays";

    replace = true;
    chooser.getAcceptButton().triggerClick();
    EXPECT_TRUE (TestMessageLoop::runUntil ([&] { return asked.size() == 2; }));
    EXPECT_FALSE (chooser.isCurrentlyModal (false)) << "Replace answers";
    EXPECT_EQ (NativePath::toBytes (chooser.getChosenFile()), NativePath::toBytes (photo));

    // A free name answers at once, a link leading nowhere holds its name too.
    ASSERT_EQ (::symlink ("nowhere", (folder.root + "/link.jpg").c_str()), 0);
    for (const auto& name : { std::string ("caf\xe9 (1).jpg"), std::string ("link.jpg") })
    {
        asked.clear();
        chooser.enterModalState (false);
        chooser.getBrowser().setFileName (NativePath::toText (name.c_str()));
        replace = false;
        pressReturnIn (box);
        EXPECT_EQ (asked.size(), name == "link.jpg" ? 1u : 0u) << name;
        EXPECT_EQ (chooser.isCurrentlyModal (false), name == "link.jpg") << name;
        chooser.exitModalState (0);
    }
}

TEST (WorkspaceFileChooser, ATypedNameIsTheSystemsNameAndEndsInAnExtensionOfTheList)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ByteNamedFolder folder;
    const auto sub = folder.folder ("sub");
    const auto base = folder.scratch.get();

    WorkspaceFileChooser chooser (savePicture (folder.at ("photo (1).jpg")));
    chooser.askToReplace = [] (const juce::File&) { return false; };
    auto& browser = chooser.getBrowser();

    struct Case { const char* typed; juce::File chosen; };
    const Case cases[] = {
        { "painted",          NativePath::child (base, "painted.jpg") },
        { "painted.PNG",      NativePath::child (base, "painted.PNG") },
        { "painted.tif",      NativePath::child (base, "painted.tif") },
        { "my.photo",         NativePath::child (base, "my.photo.jpg") },   // no type of the list
        { "~painted.jpg",     NativePath::child (base, "~painted.jpg") },   // "~" is a character
        { "sub/x.png",        NativePath::child (sub, "x.png") },
        { "sub/../y",         NativePath::child (base, "y.jpg") },
        { "sub",              juce::File() },                                 // a folder names no file
    };

    for (const auto& c : cases)
    {
        browser.setFileName (c.typed);
        EXPECT_EQ (chooser.getChosenFile(), c.chosen) << c.typed;
    }

    // A folder's name goes into the folder and gives the box back the name it had before.
    browser.setFileName ("photo (1).jpg");
    browser.getNameBox().setText ("sub", true);
    chooser.enterModalState (false);
    pressReturnIn (browser.getNameBox());
    EXPECT_TRUE (chooser.isCurrentlyModal (false));
    EXPECT_EQ (browser.getFolder(), sub);
    EXPECT_EQ (browser.getNameBox().getText(), "photo (1).jpg");
    EXPECT_EQ (chooser.getChosenFile(), NativePath::child (sub, "photo (1).jpg"));
    chooser.exitModalState (0);
}

// A name typed in the open dialog inside a folder that may not be entered once kept the dialog up
// without a word: it is chosen, and its opening says why it cannot be read.
TEST (WorkspaceFileChooser, AnOpenedNameTheSystemMayNotLookAtIsChosenAndAMissingOneIsNot)
{
    juce::ScopedJuceInitialiser_GUI gui;
    TestFiles::UserFolder shared;
    const auto closed = shared.getChildFile ("closed");
    ASSERT_TRUE (closed.createDirectory());
    ASSERT_TRUE (closed.getChildFile ("k.jpg").replaceWithText ("x"));
    ASSERT_EQ (::chmod (closed.getFullPathName().toRawUTF8(), TestFiles::userModesBind() >= 0 ? 0700 : 0), 0);

    WorkspaceFileChooser chooser (openPicture (shared.get()));
    const TestFiles::ActingAsUser user;

    const std::pair<juce::File, juce::File> cases[] = {
        { closed.getChildFile ("k.jpg"), closed.getChildFile ("k.jpg") },
        { shared.getChildFile ("gone.jpg"), {} },
    };

    for (const auto& [typed, chosen] : cases)
    {
        chooser.getBrowser().setFileName (typed.getFullPathName());
        EXPECT_EQ (chooser.getChosenFile(), chosen) << typed.getFullPathName();
    }
}

// The type list once filtered the listing only: "Path (1).jpg" stayed and a JPEG was written.
TEST (WorkspaceFileChooser, ChoosingATypeGivesTheNameItsExtensionAsAFreeName)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ByteNamedFolder folder;
    folder.file ("photo (1).png");
    folder.file ("caf\xe9.png");

    WorkspaceFileChooser chooser (savePicture (folder.at ("photo (1).jpg")));
    auto& types = chooser.getTypeList();
    auto& browser = chooser.getBrowser();
    ASSERT_EQ (types.getSelectedItemIndex(), 0) << "JPG, as the proposal";

    struct Step { int type; const char* shown; };
    const Step steps[] = {
        { 1, "photo (2).png" },    // "photo (1).png" is taken: the series counts on
        { 2, "photo (2).tiff" },
        { 2, "photo (2).tiff" },   // the same type again changes nothing
        { 0, "photo (2).jpg" },
    };

    for (const auto& s : steps)
    {
        types.setSelectedItemIndex (s.type, juce::sendNotificationSync);
        EXPECT_EQ (browser.getNameBox().getText(), s.shown) << s.type;
        EXPECT_EQ (chooser.getChosenFile(), NativePath::child (folder.scratch.get(), s.shown)) << s.type;
    }

    // A Latin-1 name keeps its bytes through the change and is found taken under them.
    browser.setFileName (folder.at ("caf\xe9.jpg").getFileName());
    types.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (browser.getNameBox().getText(), juce::CharPointer_UTF8 ("caf\xc3\xa9 (1).png"));
    EXPECT_EQ (NativePath::toBytes (chooser.getChosenFile()), folder.root + "/caf\xe9 (1).png");

    // A typed name the list has no type for keeps what was typed and gets the type's extension.
    browser.getNameBox().setText ("Holiday 2024.07", true);
    types.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (browser.getNameBox().getText(), "Holiday 2024.07.tiff");

    // Opening: a type only filters.
    WorkspaceFileChooser opener (openPicture (folder.scratch.get()));
    opener.getTypeList().setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (opener.getBrowser().getListing().getEntries().size(), 2u);
    EXPECT_EQ (opener.getBrowser().getNameBox().getText(), "");
}

// After a type was picked the type list kept the keyboard, and Return opened it again: nothing
// was saved. Once the list is closed, Return answers the dialog, with the picked type's name even
// when it comes before the list has told the dialog of the pick (a message of its own).
TEST (WorkspaceFileChooser, ReturnOnTheClosedTypeListSavesUnderThePickedTypesName)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ByteNamedFolder folder;
    WorkspaceFileChooser chooser (savePicture (folder.at ("Kite (3).jpg")));
    auto& types = chooser.getTypeList();
    chooser.enterModalState (false);

    types.setSelectedItemIndex (2, juce::sendNotificationAsync);
    EXPECT_TRUE (types.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (types.isPopupActive());
    EXPECT_FALSE (chooser.isCurrentlyModal (false)) << "not answered";
    EXPECT_EQ (NativePath::toBytes (chooser.getChosenFile()), folder.root + "/Kite (3).tiff");
    EXPECT_TRUE (TestMessageLoop::deliverPosted());
    EXPECT_EQ (NativePath::toBytes (chooser.getChosenFile()), folder.root + "/Kite (3).tiff");
}

TEST (WorkspaceFileChooser, TheButtonReturnPressesIsDrawnAsTheDefault)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ByteNamedFolder folder;
    WorkspaceFileChooser chooser (savePicture (folder.at ("Kite.jpg")));
    const auto snapshot = chooser.createComponentSnapshot (chooser.getLocalBounds(), true, 1.0f);
    const auto ringAt = [&] (juce::Rectangle<int> button)
    {
        return snapshot.getPixelAt (button.getX() - 2, button.getCentreY()).getBrightness() > 0.8f
            && snapshot.getPixelAt (button.getCentreX(), button.getBottom() + 1).getBrightness() > 0.8f;
    };

    // The keyboard is in no button: Return saves, and "Save" has the ring.
    const auto save = chooser.getAcceptButton().getBounds();
    EXPECT_TRUE (ringAt (save)) << save.toString();

    for (auto* child : chooser.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button != &chooser.getAcceptButton())
        {
            EXPECT_FALSE (ringAt (button->getBounds())) << button->getButtonText();
        }
    }
}

TEST (WorkspaceFileChooser, ThePathBoxOffersTheFoldersAboveAndTakesATypedPathAsTheSystemDoes)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ByteNamedFolder folder;
    const auto tilde = folder.folder ("~");
    folder.folder ("real");
    folder.folder ("real/inner");
    ASSERT_EQ (::symlink ("real/inner", (folder.root + "/link").c_str()), 0);

    WorkspaceFileChooser chooser (savePicture (folder.at ("photo.jpg")));
    auto& browser = chooser.getBrowser();
    auto& path = browser.getPathBox();
    ASSERT_GE (path.getNumItems(), 2);
    EXPECT_EQ (path.getItemText (0), folder.scratch.get().getFullPathName());
    EXPECT_EQ (path.getItemText (1), folder.scratch.get().getParentDirectory().getFullPathName());

    struct Case { const char* typed; juce::File shown; };
    const Case cases[] = {
        { "~",           tilde },                                       // not the home folder
        { "../link/..",  folder.at ("real") },                           // through the link, as the system goes
        { "nowhere",     folder.at ("real") },                           // not a folder: stays
    };

    for (const auto& c : cases)
    {
        path.setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (browser.getFolder(), c.shown) << c.typed;
        EXPECT_EQ (browser.getNameBox().getText(), "photo.jpg") << "a save keeps its name";
    }

    path.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (browser.getFolder(), folder.scratch.get());
}

namespace
{
    /** Runs check on a message once done() holds (looking again a little later while it does
        not), or once timeoutMs has passed. */
    void whenDone (std::function<bool()> done, std::function<void()> check, int timeoutMs = 30000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        auto attempt = std::make_shared<std::function<void()>>();

        *attempt = [done, check, deadline, weakAttempt = std::weak_ptr<std::function<void()>> (attempt)]
        {
            auto self = weakAttempt.lock();

            if (done() || self == nullptr || juce::Time::getMillisecondCounter() >= deadline)
                check();
            else
                juce::Timer::callAfterDelay (2, [self] { (*self)(); });
        };

        juce::MessageManager::callAsync ([attempt] { (*attempt)(); });
    }
}

// "File already exists" asked from the Save button (a click gives the button the keyboard) and
// kept with Escape: the keyboard went back to the button, where typing and the arrows did nothing
// and Return asked again. It goes to the name box, to type another name. The keyboard needs a
// real display: CTest runs this under an X server of its own (app_display_events).
TEST (DialogKeyboard, KeepingTheFileGivesTheNameBoxTheKeyboard)
{
    const auto probe = X11Probe::find();

    if (probe.isEmpty())
        GTEST_SKIP() << "needs an X server and the X11 probe";

    juce::ScopedJuceInitialiser_GUI gui;
    ASSERT_TRUE (X11Probe::run (probe, { "prepare" }));
    TestFiles::ScratchFolder folder;
    const auto photo = folder.get().getChildFile ("photo.jpg");
    ASSERT_TRUE (photo.replaceWithText ("the photo"));

    bool asked = false, nameBoxHasKeyboard = false, saveButtonHasKeyboard = true;
    juce::MessageManager::callAsync ([&]
    {
        WorkspaceFileChooser* chooser = nullptr;

        if (auto* window = juce::Component::getCurrentlyModalComponent())
            for (auto* child : window->getChildren())
                if (auto* found = dynamic_cast<WorkspaceFileChooser*> (child))
                    chooser = found;

        if (chooser == nullptr)
        {
            if (auto* window = juce::Component::getCurrentlyModalComponent())
                window->exitModalState (0);

            return;
        }

        chooser->getBrowser().setFileName ("photo.jpg");
        chooser->getAcceptButton().grabKeyboardFocus();
        const auto seen = QuestionBoxAnswer::pressKey (juce::KeyPress (juce::KeyPress::escapeKey));
        chooser->getAcceptButton().triggerClick();

        whenDone ([seen] { return seen->answered && KwQuestionBox::getOpenBox() == nullptr; }, [&, seen, chooser]
        {
            asked = seen->title == "File already exists";
            nameBoxHasKeyboard = chooser->getBrowser().getNameBox().hasKeyboardFocus (false);
            saveButtonHasKeyboard = chooser->getAcceptButton().hasKeyboardFocus (false);

            if (auto* window = juce::Component::getCurrentlyModalComponent())
                window->exitModalState (0);
        });
    });

    EXPECT_EQ (WorkspaceFileChooser::run (savePicture (folder.get().getChildFile ("photo (1).jpg"))), juce::File());
    EXPECT_TRUE (asked);
    EXPECT_TRUE (nameBoxHasKeyboard);
    EXPECT_FALSE (saveButtonHasKeyboard);
    EXPECT_EQ (photo.loadFileAsString(), "the photo");
}
