// morvane-scripted: runs a scripted session on a product's main window and reports whether the
// program came through it. Built with the tests, never installed.
//
//   morvane-scripted --kind <plain|layered> --picture <file> --save <file> [--seed <n>] [--random <n>]
//                    [--make-picture <width>x<height>]
//
// --make-picture first writes a photo-like PNG of that size to the picture's path.
// Exit status 0 when every step ran, undo then redo gave the layer its settings back, the saved
// picture reads back at the opened picture's size and no file alert was raised; 1 when the run
// failed; 2 for a wrong command line or no display.

#include "app/GenericAppComponent.h"
#include "app/GenericApplication.h"
#include "frameworkinternals/gui/WindowSystemInternals.h"
#include "app/scripted/ScriptedDriver.h"
#include "app/scripted/ScriptedProducts.h"
#include "assets/EmbeddedImages.h"
#include "assets/StyleThumbnails.h"
#include "imaging/formats/PngFormat.h"
#include "layers/BuiltInStyles.h"
#include "support/TestPictures.h"

#include <iostream>

namespace
{
struct RunOptions
{
    juce::String kind;
    ScriptedDriver::Options driver;
};

RunOptions runOptions;

void say (const juce::String& line)
{
    static const auto started = juce::Time::getMillisecondCounter();
    std::cout << "morvane-scripted [" << (juce::Time::getMillisecondCounter() - started) << " ms] "
              << line.toStdString() << std::endl;
}

/** The product's application with the driver in place of a user. */
class ScriptedApplication : public GenericApplication
{
public:
    const juce::String getApplicationName() override { return "Morvane"; }

    GenericAppComponent* createMainComponent() override
    {
        if (auto* existing = getMainComponent())
            return existing;

        answers.saveTarget = runOptions.driver.saveTarget;
        return ScriptedProducts::create (runOptions.kind, answers).release();   // the window owns it
    }

    /** The driver opens the picture itself. */
    void handleCommandLine (const juce::String&) override {}

    void initialise (const juce::String& line) override
    {
        GenericApplication::initialise (line);

        auto* controller = getMainComponent();

        if (controller == nullptr)
        {
            say ("FAILED: no product of kind " + runOptions.kind.quoted());
            setApplicationReturnValue (1);
            quit();
            return;
        }

        driver = std::make_unique<ScriptedDriver> (*controller, runOptions.driver, say,
                                                   [this] (juce::Result result) { runFinished (result); });
        driver->start();
    }

    void shutdown() override
    {
        driver.reset();
        GenericApplication::shutdown();
    }

private:
    void runFinished (juce::Result result)
    {
        if (result.wasOk() && ! answers.alerts.isEmpty())
            result = juce::Result::fail ("file alerts: " + answers.alerts.joinIntoString ("; "));

        if (result.wasOk() && answers.saves == 0)
            result = juce::Result::fail ("no save dialog was answered");

        say (juce::String (answers.saves) + " saves; dialogs cancelled: "
             + (answers.cancelledDialogs.isEmpty() ? juce::String ("none") : answers.cancelledDialogs.joinIntoString (", ")));
        say (result.wasOk() ? juce::String ("the run passed; quitting") : "the run FAILED: " + result.getErrorMessage());
        setApplicationReturnValue (result.wasOk() ? 0 : 1);

        // As the window's close button does: the controller removes its picture cache and agrees.
        systemRequestedQuit();
    }

    ScriptedProducts::Answers answers;
    std::unique_ptr<ScriptedDriver> driver;
};

juce::JUCEApplicationBase* createScriptedApplication()
{
    return new ScriptedApplication();
}

int usage (const juce::String& problem)
{
    std::cerr << "morvane-scripted: " << problem.toStdString() << "\n"
              << "usage: morvane-scripted --kind <" << ScriptedProducts::getKinds().joinIntoString ("|").toStdString()
              << "> --picture <file> --save <file> [--seed <n>] [--random <n>] [--make-picture <width>x<height>]"
              << std::endl;
    return 2;
}

/** Writes a photo-like PNG of size ("<width>x<height>") to file. */
bool makePicture (const juce::String& size, const juce::File& file)
{
    const int width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
    const int height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();

    if (width < 1 || height < 1 || width > 4096 || height > 4096)
        return false;

    auto picture = TestPictures::makePhotoLike (width, height, 7);
    file.deleteFile();
    juce::FileOutputStream out (file);
    return picture != nullptr && out.openedOk() && PNGImageFormat::writePicture (*picture, {}, out);
}
}

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    auto value = [&args] (const char* option) { return args[args.indexOf (option) + 1]; };
    runOptions.kind = value ("--kind");
    runOptions.driver.picture = juce::File::getCurrentWorkingDirectory().getChildFile (value ("--picture"));
    runOptions.driver.saveTarget = juce::File::getCurrentWorkingDirectory().getChildFile (value ("--save"));

    if (args.contains ("--seed"))
        runOptions.driver.seed = value ("--seed").getLargeIntValue();

    if (args.contains ("--random"))
        runOptions.driver.randomActions = juce::jmax (0, value ("--random").getIntValue());

    if (! ScriptedProducts::getKinds().contains (runOptions.kind))
        return usage ("unknown product kind " + runOptions.kind.quoted());

    if (args.contains ("--make-picture") && ! makePicture (value ("--make-picture"), runOptions.driver.picture))
        return usage ("cannot make a picture of size " + value ("--make-picture").quoted());

    if (! args.contains ("--picture") || ! runOptions.driver.picture.existsAsFile())
        return usage ("no picture");

    if (! args.contains ("--save"))
        return usage ("no save target");

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return usage ("DISPLAY is not set: the window needs a display");

    FrameworkInternals::keepWindowSystemLibrariesLoaded();
    registerEmbeddedImages();
    setBuiltInStyleThumbnailSource (&getEmbeddedStyleThumbnail);

    // The randomisers of the window draw from the system generator: the same seed, the same run.
    juce::Random::getSystemRandom().setSeed (runOptions.driver.seed);

    juce::JUCEApplicationBase::createInstance = &createScriptedApplication;
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
