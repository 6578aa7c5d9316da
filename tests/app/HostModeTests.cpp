// The plug-in host mode through the test product, with the host's side played by FakeHost: the
// exchange files in the per-user data folder, the picture in and out, the quit question, the
// handed-over state, damaged files and the external-editor kinds.

#include "product/TestProduct.h"

#include "assets/EmbeddedImages.h"
#include "canvas/GenericAppDocument.h"
#include "document/HostImageExchange.h"
#include "document/PictureOpener.h"
#include "dormant/tools/addons/EllipseAddon.h"
#include "imaging/formats/PngFormat.h"
#include "layers/LayerManager.h"
#include "layers/LayerSettingsText.h"
#include "layers/TwoTone.h"
#include "panels/effects/EffectPanelFactory.h"
#include "support/FakeHost.h"
#include "support/TestPictures.h"
#include "widgets/KwAlertComponent.h"
#include "widgets/KwPluginAlertComponent.h"
#include "widgets/KwRoundRectangleButton.h"
#include "widgets/KwSlider.h"
#include "AppTestSupport.h"

#include <array>
#include <csignal>
#include <sys/resource.h>

namespace
{
using FakeHost::Layout;

/** The test product with the file alerts recorded instead of shown, keeping a copy of the
    painted picture that it writes back. */
struct HostProduct : public TestProduct
{
    juce::StringArray alerts;
    void showFileAlert (const juce::String& title, const juce::String& message) override { alerts.add (title + ": " + message); }

    KwRef<KwImageRgbaBytes> paintedForHost;
    std::vector<std::uint8_t> prepareHostWriteBack (KwImageRgbaBytes& result) override
    {
        paintedForHost = result.createCopy();
        return TestProduct::prepareHostWriteBack (result);
    }

    HostSession& session() { return hostSession; }

    /** Where the exchange file of index (0 image, 1 flag, 2 done, 3 state) is read and written. */
    juce::String getExchangePath (int index) const { return exchangeFileNames[index]; }
    void setExchangePath (int index, const juce::String& path) { exchangeFileNames[index] = path; }
};

template <class T>
T* findNamed (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (child->getName() == name)
            if (auto* found = dynamic_cast<T*> (child))
                return found;

        if (auto* found = findNamed<T> (*child, name))
            return found;
    }

    return nullptr;
}

/** Every exchange file's bytes, to see that nothing changed. */
std::map<juce::String, juce::MemoryBlock> exchangeBytes (const juce::File& folder)
{
    std::map<juce::String, juce::MemoryBlock> bytes;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".Quor*"))
        file.loadFileAsData (bytes[file.getFileName()]);

    return bytes;
}

/** A sample of the full-size picture in the host's range, as the reading converts it. */
int readBack (Layout layout, int hostSample)
{
    if (layout == Layout::grey16)
        return juce::jmin (255, hostSample / 128);

    if (layout == Layout::rgb16)
        return juce::jmin (255, (int) ((float) hostSample * (1.0f / 32768.0f) * 255.0f));

    return hostSample;
}

/** The host's sample of plane for a written-back pixel of bytes alpha, red, green, blue. */
int writtenBack (Layout layout, int plane, const std::array<int, 4>& argb)
{
    const int grey = (argb[1] + argb[2] + argb[3]) / 3;
    const int value = plane == 3 ? argb[0] : argb[(size_t) plane + 1];

    switch (layout)
    {
        case Layout::grey8:  return grey;
        case Layout::grey16: return grey * 128;
        case Layout::rgb8:
        case Layout::rgba8:  return value;
        case Layout::rgb16:  return (int) (((float) value / 255.0f) * 32768.0f);
    }

    return -1;
}

/** What the host should get back for a pixel the selection does not leave out entirely (bytes
    alpha, red, green, blue): the host's own pixel laid over the painting as far as the selection
    leaves it out (the host's mask value: 255 selected, lower partly left out), and the result no
    more opaque than the host's pixel.
*/
std::array<int, 4> expectedBack (const std::uint8_t* painted, const std::uint8_t* original, int hostMask)
{
    const double cover = (255 - hostMask) * original[0] / 255;
    const double alpha = painted[0] + cover * (255 - painted[0]) / 255.0;
    std::array<int, 4> argb { (int) ((int) alpha * original[0] / 255.0), painted[1], painted[2], painted[3] };

    if (alpha > 0.0)
        for (size_t c = 1; c < 4; ++c)
            argb[c] = (int) ((cover * original[c] + painted[c] * (alpha - cover)) / alpha + 0.5);

    return argb;
}
}

class HostModeTest : public AppTest
{
protected:
    HostModeTest()
    {
        registerEmbeddedImages();
    }

    ~HostModeTest() override
    {
        if (product != nullptr)
            runLoopUntil ([this] { return ! product->isRendering(); }, 60000);

        product.reset();
    }

    /** Where the host's plug-in writes the exchange files: the per-user data folder. */
    juce::File exchangeFolder() const { return home.getChildFile (".config"); }

    /** Starts the product as the main window does, inside a host of kind, up to the end of its
        post-start work (the host's picture is read then); with secondCategory, the product has
        the test product's second category.
    */
    void start (int kind, bool layered = false, bool secondCategory = false)
    {
        product = std::make_unique<HostProduct>();
        product->setHostKind (kind);
        product->layered = layered;
        product->secondCategory = secondCategory;
        product->startup();
        product->buildInterface();
        product->setTooltips();
        product->setBounds (0, 0, 1000, 700);
        product->GenericAppComponent::initialiseComplete();
    }

    /** Runs the loop until the host's picture is in and painted, or the exchange failed. */
    bool waitForPicture()
    {
        runLoopUntil ([this] { return product->session().pictureLoaded || product->session().failed
                                      || ! product->hostExitCodes.empty(); }, 20000);
        runLoopUntil ([this] { return ! product->isRendering(); }, 60000);
        return product->session().pictureLoaded;
    }

    /** Asks to quit (the window's close button) and answers the question with the button chosen. */
    void answerQuitQuestion (juce::Button* (KwPluginAlertComponent::*button)() const noexcept)
    {
        EXPECT_FALSE (product->requestQuit()) << "inside a host the question answers";
        auto* question = findNamed<KwPluginAlertComponent> (*product, "pluginQuitAlert");
        ASSERT_NE (question, nullptr);
        ASSERT_TRUE (runLoopUntil ([question] { return ! question->getAnimator().isAnimating (question); }));
        (question->*button)()->triggerClick();
    }

    /** Paints the effect layer at a lower strength, as the panel's slider does. */
    void changeStrength (float value)
    {
        auto* layer = dynamic_cast<Watercolor*> (product->getLayerStack()->getEffectLayer());
        ASSERT_NE (layer, nullptr);
        auto s = layer->getSettings();
        s.overallStrength = value;
        layer->setSettings (s);
        layer->requestUndoSnapshot();
        runLoopUntil ([this] { return ! product->isRendering(); }, 60000);
    }

    std::unique_ptr<HostProduct> product;
};

TEST_F (HostModeTest, EachLayoutArrivesAtTheHostsSizeAndApplyWritesThePaintedPictureBackInIt)
{
    struct Case { Layout layout; bool mask; };
    const Case cases[] = { { Layout::grey8, false }, { Layout::grey8, true }, { Layout::rgb8, false }, { Layout::rgb8, true },
                           { Layout::grey16, false }, { Layout::grey16, true }, { Layout::rgb16, false }, { Layout::rgb16, true },
                           { Layout::rgba8, false }, { Layout::rgba8, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (FakeHost::nameOf (c.layout)) + (c.mask ? " with a mask" : ""));
        FakeHost::Picture host;
        host.layout = c.layout;
        host.mask = c.mask;
        ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));

        start (2);
        ASSERT_TRUE (waitForPicture());

        // In: the host's size and colours (grey planes on all three channels, 16-bit scaled) and
        // its transparency.
        auto* picture = product->getFullSizePicture();
        ASSERT_NE (picture, nullptr);
        ASSERT_EQ (picture->getWidth(), host.width);
        ASSERT_EQ (picture->getHeight(), host.height);
        const bool withAlpha = FakeHost::planesOf (c.layout) == 4;
        int wrongIn = 0;
        for (int y = 0; y < host.height; ++y)
            for (int x = 0; x < host.width; ++x)
            {
                const auto* p = picture->getRowPointer (y) + 4 * x;
                const bool grey = FakeHost::planesOf (c.layout) == 1;
                for (int ch = 0; ch < 3; ++ch)
                    wrongIn += p[1 + ch] != readBack (c.layout, FakeHost::originalSample (host, x, y, grey ? 0 : ch));
                wrongIn += p[0] != (withAlpha ? FakeHost::originalSample (host, x, y, 3) : 255);
            }
        EXPECT_EQ (wrongIn, 0);
        const auto original = picture->createCopy();
        EXPECT_EQ (exchangeBytes (exchangeFolder()).size(), 2u) << "the host's files stay while the user paints";

        changeStrength (0.6f);
        answerQuitQuestion (&KwPluginAlertComponent::getApplyButton);
        ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }, 60000));
        EXPECT_EQ (product->hostExitCodes, std::vector<int> { 0 });
        EXPECT_TRUE (product->alerts.isEmpty()) << product->alerts.joinIntoString ("\n");

        // Out: what the host reads in its own layout.
        const auto back = FakeHost::read (exchangeFolder());
        ASSERT_TRUE (back.imageRead);
        EXPECT_EQ (back.applicationName, "Morvane");
        EXPECT_TRUE (back.effectState.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        EXPECT_TRUE (back.effectState.contains ("<key>EffectName</key>")) << back.effectState;
        EXPECT_TRUE (back.doneFile);
        EXPECT_EQ (back.doneValue, 32);
        ASSERT_EQ ((int) back.block.size(), FakeHost::rowBytesOf (host) * host.height);

        // The painting as the host gets it: exact where the host's opaque pixel is wholly
        // selected; where the selection leaves it partly out, or the host's pixel is not opaque,
        // within a level of the painting laid under the host's pixel.
        auto painted = product->paintedForHost;
        ASSERT_NE (painted, nullptr);
        ASSERT_EQ (painted->getWidth(), host.width);
        const auto hostBlock = FakeHost::pixelBlock (host);
        const int level = FakeHost::sampleBytes (c.layout) == 2 ? 129 : 1;
        int wrongPainted = 0, wrongKept = 0, changed = 0, mixed = 0;
        for (int y = 0; y < host.height; ++y)
            for (int x = 0; x < host.width; ++x)
            {
                const int hostMask = FakeHost::maskValue (host, x, y);
                const auto* p = painted->getRowPointer (y) + 4 * x;
                const auto* o = original->getRowPointer (y) + 4 * x;
                const bool exact = hostMask == 255 && o[0] == 255;
                const auto expected = expectedBack (p, o, hostMask);
                const std::array<int, 4> paintedAlone { p[0], p[1], p[2], p[3] };

                for (int plane = 0; plane < FakeHost::planesOf (c.layout); ++plane)
                {
                    const int written = FakeHost::sampleAt (back.block, host, x, y, plane);

                    if (hostMask == 0)
                    {
                        wrongKept += written != FakeHost::sampleAt (hostBlock, host, x, y, plane);
                        continue;
                    }

                    const int wanted = writtenBack (c.layout, plane, expected);
                    wrongPainted += std::abs (written - wanted) > (exact ? 0 : level);
                    mixed += std::abs (wanted - writtenBack (c.layout, plane, paintedAlone)) > 2 * level;
                    changed += written != FakeHost::sampleAt (hostBlock, host, x, y, plane);
                }
            }
        EXPECT_EQ (wrongPainted, 0);
        EXPECT_EQ (wrongKept, 0) << "pixels the selection leaves out keep the host's exact samples";
        EXPECT_GT (changed, host.width * host.height / 8) << "the picture was painted";
        if (c.mask || withAlpha)
        {
            EXPECT_GT (mixed, host.height) << "the soft edge and the host's transparency change what is written";
        }

        for (int y = 0; y < host.height; ++y)
            for (int k = host.width * FakeHost::bytesPerPixel (c.layout); k < FakeHost::rowBytesOf (host); ++k)
                EXPECT_EQ (back.block[(size_t) (y * FakeHost::rowBytesOf (host) + k)], 0) << "row padding";

        runLoopUntil ([this] { return ! product->isRendering(); }, 60000);
        product.reset();
    }
}

TEST_F (HostModeTest, TheCategoryTheHostNamesBecomesTheCurrentOne)
{
    struct Case { juce::String category; int index; };
    const Case cases[] = {
        { "Morvane", 0 },
        { juce::String (TestProduct::secondCategoryName).toUpperCase(), 1 },   // a name in any case
        { "No Such Category", 0 },                                            // else the first
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.category);
        FakeHost::Picture host;
        host.category = c.category;
        ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));

        start (2, false, true);
        ASSERT_TRUE (waitForPicture());
        ASSERT_EQ (product->getCategories().size(), 2u);
        EXPECT_EQ (product->getCurrentCategoryIndex(), c.index);
        EXPECT_EQ (product->getCurrentCategoryName(), product->getCategories()[(size_t) c.index].name);

        runLoopUntil ([this] { return ! product->isRendering(); }, 60000);
        product.reset();
    }
}

TEST_F (HostModeTest, QuitLeavesTheHostsFilesAsTheyWereAndCancelKeepsPainting)
{
    FakeHost::Picture host;
    host.mask = true;
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
    const auto before = exchangeBytes (exchangeFolder());

    start (9);
    ASSERT_TRUE (waitForPicture());
    changeStrength (0.4f);

    // Cancel: the question goes, nothing else happens; the workspace takes clicks again.
    answerQuitQuestion (&KwPluginAlertComponent::getCancelButton);
    ASSERT_TRUE (runLoopUntil ([this] { return findNamed<juce::Component> (*product, "pluginQuitAlert") == nullptr; }));
    EXPECT_TRUE (product->hostExitCodes.empty());
    EXPECT_TRUE (product->isInterfaceEnabled());
    EXPECT_FALSE (product->isShuttingDown());

    // Quit: the program ends (code 0) and writes nothing.
    answerQuitQuestion (&KwPluginAlertComponent::getQuitButton);
    ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }));
    EXPECT_EQ (product->hostExitCodes, std::vector<int> { 0 });
    EXPECT_EQ (exchangeBytes (exchangeFolder()), before);
    EXPECT_FALSE (exchangeFolder().getChildFile (".QuorData.dat").exists());
}

TEST_F (HostModeTest, AWriteBackThatFailsHalfWayLeavesNoDoneFileAndTheHostsPicture)
{
    FakeHost::Picture host;
    host.layout = Layout::rgb16;
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
    const auto before = exchangeBytes (exchangeFolder());

    start (10);
    ASSERT_TRUE (waitForPicture());

    // No file may grow past 4 KB: the 9 KB picture stops half-way through its write.
    rlimit old {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &small), 0);

    answerQuitQuestion (&KwPluginAlertComponent::getApplyButton);
    runLoopUntil ([this] { return ! product->alerts.isEmpty() || ! product->hostExitCodes.empty(); }, 60000);
    ::setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    ASSERT_EQ (product->alerts.size(), 1);
    EXPECT_TRUE (product->alerts[0].startsWith ("Apply to Photo: ")) << product->alerts[0];
    EXPECT_TRUE (product->hostExitCodes.empty()) << "the program stays for another try";
    EXPECT_EQ (exchangeBytes (exchangeFolder()), before) << "no temporary file is left either";
    EXPECT_FALSE (exchangeFolder().getChildFile (".QuorData.dat").exists());

    // With room again, a new question, and Apply goes through.
    answerQuitQuestion (&KwPluginAlertComponent::getApplyButton);
    ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }, 60000));
    const auto back = FakeHost::read (exchangeFolder());
    EXPECT_TRUE (back.imageRead);
    EXPECT_EQ (back.doneValue, 32);
}

TEST_F (HostModeTest, ADoneFileThatCannotBeWrittenIsToldForWhatItIsAndApplyCanBeTriedAgain)
{
    FakeHost::Picture host;
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
    start (2);
    ASSERT_TRUE (waitForPicture());

    // The done file's folder is gone: the picture is written, the signal that it is ready is not.
    const auto donePath = product->getExchangePath (2);
    product->setExchangePath (2, home.getChildFile ("gone").getChildFile (HostImageExchange::doneFileName).getFullPathName());
    answerQuitQuestion (&KwPluginAlertComponent::getApplyButton);
    runLoopUntil ([this] { return ! product->alerts.isEmpty() || ! product->hostExitCodes.empty(); }, 60000);

    ASSERT_EQ (product->alerts.size(), 1);
    EXPECT_TRUE (product->alerts[0].startsWith ("Apply to Photo: The painted picture was written")) << product->alerts[0];
    EXPECT_TRUE (product->alerts[0].contains ("will not take it")) << product->alerts[0];
    EXPECT_TRUE (product->hostExitCodes.empty()) << "the program stays for another try";
    const auto written = FakeHost::read (exchangeFolder());
    EXPECT_TRUE (written.imageRead) << "the image file holds the painted picture";
    EXPECT_FALSE (written.doneFile);

    // With the done file's folder back, Apply goes through.
    product->setExchangePath (2, donePath);
    answerQuitQuestion (&KwPluginAlertComponent::getApplyButton);
    ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }, 60000));
    EXPECT_EQ (product->hostExitCodes, std::vector<int> { 0 });
    EXPECT_EQ (FakeHost::read (exchangeFolder()).doneValue, 32);
}

TEST_F (HostModeTest, AHandedOverStateIsAppliedShownInThePanelAndWrittenBackAtOnce)
{
    // What an earlier write-back handed to the host: Two Tone at a strength of 0.37.
    TwoTone earlier;
    auto settings = earlier.getSettings();
    settings.overallStrength = 0.37f;
    earlier.setSettings (settings);
    KwPropertySet state;
    earlier.saveSettings (state, LayerStorageOptions());
    state.setValue ("EffectName", "Two Tone");

    FakeHost::Picture host;
    host.layout = Layout::grey16;
    host.state = LayerSettingsText::toPlistText (state);
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));

    start (2);
    ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }, 60000));
    EXPECT_EQ (product->hostExitCodes, std::vector<int> { 0 });

    auto* effect = dynamic_cast<TwoTone*> (product->getLayerStack()->getEffectLayer());
    ASSERT_NE (effect, nullptr) << "the state's effect type";
    EXPECT_FLOAT_EQ (effect->getSettings().overallStrength, 0.37f);
    auto* slider = findNamed<KwSliderBase> (*product, "overallStrengthSlider");
    ASSERT_NE (slider, nullptr);
    EXPECT_NEAR (slider->getValue(), 0.37, 1e-6) << "the panel shows the handed-over state";

    const auto back = FakeHost::read (exchangeFolder());
    ASSERT_TRUE (back.imageRead);
    EXPECT_EQ (back.doneValue, 32);
    EXPECT_TRUE (back.effectState.contains ("<string>Two Tone</string>"));
    EXPECT_EQ ((int) back.block.size(), FakeHost::rowBytesOf (host) * host.height);
}

TEST_F (HostModeTest, DamagedOrMissingFilesAreRefusedWithAnAlertAndTheHostsFilesStay)
{
    struct Damage { const char* what; std::function<void (juce::MemoryBlock&)> spoil; };

    // Offsets in the image file: category string (4 + 8 bytes), state count (4), the fourteen
    // header values from byte 16, then the pixel count. The picture is 48 x 32 RGB, 3 bytes of
    // padding a row.
    auto setInt = [] (juce::MemoryBlock& b, size_t offset, int value)
    {
        for (int i = 0; i < 4; ++i)
            b[offset + (size_t) i] = (char) ((unsigned) value >> (8 * i));
    };
    const Damage damages[] = {
        { "row bytes shorter than width x planes", [&] (juce::MemoryBlock& b) { setInt (b, 16 + 7 * 4, 48 * 3 - 1); } },
        { "a negative rectangle",                  [&] (juce::MemoryBlock& b) { setInt (b, 16 + 4 * 4, 0); } },
        { "a mask larger than the picture",        [&] (juce::MemoryBlock& b) { setInt (b, 16 + 11 * 4, 5 + 49); } },
        { "a block shorter than its rows",         [&] (juce::MemoryBlock& b) { setInt (b, 16 + 14 * 4, (48 * 3 + 3) * 31); } },
    };

    for (const auto& damage : damages)
    {
        SCOPED_TRACE (damage.what);
        FakeHost::Picture host;
        host.mask = true;
        ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
        auto bytes = FakeHost::imageFileBytes (host);
        damage.spoil (bytes);
        ASSERT_TRUE (exchangeFolder().getChildFile (".QuorImg.dat").replaceWithData (bytes.getData(), bytes.getSize()));
        const auto before = exchangeBytes (exchangeFolder());

        start (2);
        EXPECT_FALSE (waitForPicture());
        auto* alert = findNamed<KwAlertComponent> (*product, "hostExchangeAlert");
        ASSERT_NE (alert, nullptr);
        EXPECT_TRUE (product->hostExitCodes.empty()) << "the program waits for the user to read it";
        EXPECT_EQ (product->getFullSizePicture(), nullptr);

        ASSERT_TRUE (runLoopUntil ([alert] { return ! alert->getAnimator().isAnimating (alert); }));
        alert->getDoneButton()->triggerClick();
        ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }));
        EXPECT_EQ (product->hostExitCodes, std::vector<int> { 174 });
        EXPECT_EQ (exchangeBytes (exchangeFolder()), before);
        product.reset();
    }

    // Without the flag file the program ends at once, at start-up.
    FakeHost::Picture host;
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
    exchangeFolder().getChildFile (".QuorFlag.dat").deleteFile();
    product = std::make_unique<HostProduct>();
    product->setHostKind (10);
    product->startup();
    EXPECT_EQ (product->hostExitCodes, std::vector<int> { 174 });
}

TEST_F (HostModeTest, ExternalEditorsGetTheirPictureSavedOverItsFileAndPhotosItsState)
{
    for (int kind : { 4, 8 })
    {
        SCOPED_TRACE (kind);
        const auto file = home.getChildFile ("photo.png");
        {
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (PNGImageFormat::writePicture (*TestPictures::makePhotoLike (64, 48), {}, out));
        }
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));

        start (kind == 8 ? 0 : kind);
        if (kind == 8)
            product->addApplyToPhotoButton();

        ASSERT_TRUE (product->openImage (file, false));
        runLoopUntil ([this] { return ! product->isRendering(); }, 60000);

        auto* apply = findNamed<KwRoundRectangleButton> (*product, "savePhotoButton");
        ASSERT_NE (apply, nullptr);
        ASSERT_NE (apply->getCaptionLabel(), nullptr);
        EXPECT_EQ (apply->getCaptionLabel()->getText(), "Apply to Photo");
        if (kind == 8)
        {
            EXPECT_TRUE (product->isHostKind (8));
            EXPECT_EQ (apply->getTooltip(), "Apply your image back to Photos.");
            EXPECT_EQ (apply->getBounds(), juce::Rectangle<int> (15, 5, 130, 24));
            EXPECT_EQ (apply->getLook().outline, juce::Colour (79, 195, 212));
            EXPECT_EQ (apply->getLook().pressedFill, juce::Colour (49, 49, 49));
        }

        apply->triggerClick();
        ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }, 60000));
        EXPECT_TRUE (product->alerts.isEmpty()) << product->alerts.joinIntoString ("\n");

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_NE (after, before) << "the painted picture replaced the opened one";
        const auto saved = PictureOpener::open (file);
        ASSERT_NE (saved.fullSize, nullptr);
        EXPECT_EQ (saved.fullSize->getWidth(), 64);

        const auto stateFile = exchangeFolder().getChildFile (".QuorActionData.dat");
        if (kind == 8)
        {
            juce::MemoryBlock state;
            ASSERT_TRUE (stateFile.loadFileAsData (state));
            ASSERT_GT (state.getSize(), 8u);
            EXPECT_EQ (juce::String::fromUTF8 ((const char*) state.getData(), 4), "VER2");
            KwPropertySet read;
            juce::MemoryInputStream pairs ((const char*) state.getData() + 4, state.getSize() - 4, false);
            read.loadFromBinary (pairs);
            EXPECT_TRUE (read.containsKey ("overallStrength"));
        }
        else
        {
            EXPECT_FALSE (stateFile.exists());
        }

        runLoopUntil ([this] { return ! product->isRendering(); }, 60000);
        product.reset();
    }
}

TEST_F (HostModeTest, TheStandAloneProductTouchesNoExchangeFileAndQuitsAtOnce)
{
    FakeHost::Picture host;
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
    const auto before = exchangeBytes (exchangeFolder());

    start (0);
    EXPECT_EQ (product->getFullSizePicture(), nullptr);
    EXPECT_FALSE (product->isTimerRunning (GenericAppComponent::loadHostImageId));
    EXPECT_TRUE (product->requestQuit());
    EXPECT_EQ (findNamed<juce::Component> (*product, "pluginQuitAlert"), nullptr);
    EXPECT_TRUE (product->hostExitCodes.empty());
    EXPECT_EQ (exchangeBytes (exchangeFolder()), before);
    EXPECT_FALSE (product->isPluginBuild());
}

TEST_F (HostModeTest, UnderATouchDeviceHostANewDetailEllipseIsLevel)
{
    const auto file = home.getChildFile ("photo.png");
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (PNGImageFormat::writePicture (*TestPictures::makePhotoLike (60, 40), {}, out));
    }

    start (7);
    EXPECT_TRUE (product->isHostKind (7));
    EXPECT_FALSE (product->isHostKind (1)) << "no plug-in: the stand-alone quit and save";
    ASSERT_TRUE (product->openImage (file, false));

    // The add-on asks the controller through its layer, as on an effect layer of the product.
    Layer layer;
    auto owned = std::make_unique<EllipseAddon>();
    auto* addon = owned.get();
    addon->owner = &layer;
    layer.addAddon (std::move (owned));
    layer.setCallback (product.get());
    layer.attachAddons();
    layer.controlChanged ("addEllipseTool", {});
    layer.controlChanged ("addEllipseTool", {});

    ASSERT_EQ (addon->getEllipses().size(), 2u);
    EXPECT_EQ (addon->getEllipses()[0].orientation, 0.0);
    EXPECT_EQ (addon->getEllipses()[1].orientation, 0.0);
    EXPECT_EQ (addon->getEllipses()[0].center.x, (float) (product->getWorkingPicture()->getWidth() / 2));
    product->activateTool (nullptr);   // the tool goes with the layer
}

TEST_F (HostModeTest, TheLayeredStackHandedToTheHostComesBackWhole)
{
    // A first session in the layered mode: two effect layers over the host's picture, applied.
    FakeHost::Picture host;
    host.layout = Layout::grey8;
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
    start (2, true);
    ASSERT_TRUE (waitForPicture());
    product->addLayerOfType (0, 1);
    runLoopUntil ([this] { return ! product->isRendering(); }, 60000);
    ASSERT_EQ (product->getLayerStack()->getNumLayers(), 3);
    const auto classes = [this]
    {
        juce::StringArray names;
        for (int i = 0; i < product->getLayerStack()->getNumLayers(); ++i)
            names.add (product->getLayerStack()->getLayer (i)->getClassName());
        return names;
    };
    const auto painted = classes();

    answerQuitQuestion (&KwPluginAlertComponent::getApplyButton);
    ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }, 60000));
    const auto state = FakeHost::read (exchangeFolder()).effectState;
    EXPECT_TRUE (state.contains ("<key>LayerCount</key>")) << state;
    product.reset();

    // The host hands it back with its picture next time: the stack is rebuilt and applied at once.
    host.state = state;
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
    start (2, true);
    ASSERT_TRUE (runLoopUntil ([this] { return ! product->hostExitCodes.empty(); }, 60000));
    EXPECT_EQ (product->hostExitCodes, std::vector<int> { 0 });
    EXPECT_EQ (classes(), painted);
    EXPECT_EQ (FakeHost::read (exchangeFolder()).doneValue, 32);
}

TEST_F (HostModeTest, ThePreviewShowsWhatTheSelectionLeavesOutAsTheHostsOwnPicture)
{
    FakeHost::Picture host;
    host.layout = Layout::rgb8;
    host.mask = true;   // the left part is left out
    ASSERT_TRUE (FakeHost::write (exchangeFolder(), host));
    start (2);
    ASSERT_TRUE (waitForPicture());
    changeStrength (0.6f);

    const auto* working = product->getWorkingPicture();
    ASSERT_NE (working, nullptr);
    // Where the working picture is not quite opaque (its resampled edge) it is drawn over the
    // painting, which shows through by a level at most.
    const auto sameAsWorking = [working] (const KwImageRgbaBytes& picture, int x, int y)
    {
        const auto* a = picture.getRowPointer (y) + 4 * x;
        const auto* b = working->getRowPointer (y) + 4 * x;
        if (b[0] == 255)
            return std::memcmp (a, b, 4) == 0;
        return a[0] == 255 && std::abs (a[1] - b[1]) <= 2 && std::abs (a[2] - b[2]) <= 2 && std::abs (a[3] - b[3]) <= 2;
    };
    const auto count = [&] (const KwImageRgbaBytes& picture, int fromX, int toX, bool same)
    {
        int n = 0;
        for (int y = 0; y < working->getHeight(); ++y)
            for (int x = fromX; x < toX; ++x)
                n += sameAsWorking (picture, x, y) == same;
        return n;
    };
    const int w = working->getWidth(), h = working->getHeight();
    // The selection is enlarged with the picture: its soft edge, and a host pixel either side.
    const int ramp = 2 * w / host.width + 1;
    const int left = FakeHost::softEdgeStart (host) * w / host.width - ramp;
    const int right = (FakeHost::softEdgeStart (host) + FakeHost::softEdge) * w / host.width + ramp;

    auto* shown = product->getCanvas()->getImage();
    ASSERT_NE (shown, nullptr);
    EXPECT_EQ (count (*shown, 0, left, false), 0) << "the part left out shows the host's picture";
    EXPECT_GT (count (*shown, right, w, false), (w - right) * h / 2) << "the selected part shows the painting";

    // The stack's own picture stays painted everywhere: the preview is drawn on a copy.
    auto stackPicture = product->getLayerStack()->renderLayers (nullptr, false, false);
    ASSERT_NE (stackPicture, nullptr);
    EXPECT_NE (stackPicture.get(), shown);
    EXPECT_GT (count (*stackPicture, 0, left, false), left * h / 2);

    // A region render updates the same shown picture, again through the selection.
    product->renderRegionNow (KwFloatRect (0.0f, 0.0f, (float) w - 1.0f, (float) h / 2.0f), false);
    EXPECT_EQ (product->getCanvas()->getImage(), shown);
    EXPECT_EQ (count (*shown, 0, left, false), 0);
    EXPECT_GT (count (*shown, right, w, false), (w - right) * h / 2);
}
