#include "app/MorvaneDesktop.h"

#include "app/GenericApplication.h"
#include "assets/EmbeddedImages.h"
#include "assets/StyleThumbnails.h"
#include "platform/AppFolders.h"
#include "platform/SingleInstance.h"

#include <dlfcn.h>
#include <iostream>

namespace
{
/** JUCE opens the X libraries at run time and closes them at quit, which unmaps them while the
    memory they still point at is alive: the leak checker then sees that memory as lost. Holding
    them open for the life of the process keeps what they own reachable. */
void keepWindowSystemLibrariesLoaded()
{
    for (auto* name : { "libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXinerama.so.1",
                        "libXrandr.so.2", "libXrender.so.1" })
        dlopen (name, RTLD_LAZY | RTLD_NODELETE);
}

/** The box a crashed process asks for: a process of its own, started by the crash handler. */
int showCrashReportBox()
{
    keepWindowSystemLibrariesLoaded();
    const juce::ScopedJuceInitialiser_GUI gui;
    juce::NativeMessageBox::showMessageBox (juce::MessageBoxIconType::WarningIcon, "Exception",
                                            "The Application has encountered an error and will now close.");
    return 0;
}
}

int runMorvaneDesktop (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String (juce::CharPointer_UTF8 (argv[i])));

    // The running instance has its own working folder: hand it absolute paths.
    auto handedOver = args;

    for (auto& arg : handedOver)
        if (! arg.startsWithChar ('-') && arg.isNotEmpty() && ! juce::File::isAbsolutePath (arg))
            arg = juce::File::getCurrentWorkingDirectory().getChildFile (arg).getFullPathName();

    if (args.size() == 2 && args[0] == "--crash-report")
        return showCrashReportBox();

    SingleInstance singleInstance (AppFolders::getApplicationFolder().getChildFile ("Morvane.lock"),
                                   AppFolders::getRuntimeFolder().getChildFile ("Morvane.socket"));

    if (! singleInstance.acquire())
    {
        if (SingleInstance::sendToRunningInstance (AppFolders::getRuntimeFolder().getChildFile ("Morvane.socket"),
                                                   GenericApplication::joinCommandLine (handedOver)))
            return 0;

        std::cerr << "morvane: another instance holds the lock but cannot be reached" << std::endl;
        return 1;
    }

    // No other instance runs: a picture cache file still there was left by a run that was killed.
    AppFolders::removeStalePictureCache();

    keepWindowSystemLibrariesLoaded();
    registerEmbeddedImages();

    // The first start installs the built-in styles: their thumbnails must be known before that.
    setBuiltInStyleThumbnailSource (&getEmbeddedStyleThumbnail);

    GenericApplication::singleInstance = &singleInstance;
    GenericApplication::installsCrashHandler = true;
    juce::JUCEApplicationBase::createInstance = &createApplicationInstance;

    const int result = juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
    GenericApplication::singleInstance = nullptr;
    return result;
}
