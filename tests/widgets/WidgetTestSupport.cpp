/*
 * Supplies the widget tests with a running JUCE GUI, a filled picture registry, and small helpers
 * for images and mouse events. The GoogleTest environment brings JUCE up before the first test and
 * shuts it down after the last. Pictures come from the linked program when it has them. Each name
 * still missing is painted by a small drawing function, encoded as PNG and registered under that
 * name. The fake controller logs the calls made to it and performs real JUCE modal changes, so
 * tests can check both the log and the modal state.
 */
#include "WidgetTestSupport.h"

#include "imaging/embedded/ImageResourceRegistry.h"
#include "support/TestFiles.h"

#if MORVANE_HAS_UI_PICTURES
 #include "assets/EmbeddedImages.h"
#endif

#include <gtest/gtest.h>

namespace
{
    // GoogleTest calls SetUp once before the tests and TearDown once after them. Creating the
    // initialiser there, not in a constructor, keeps JUCE from starting during static
    // initialisation, when this object itself is made.
    class GuiEnvironment : public testing::Environment
    {
    public:
        void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { gui.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    const juce::Colour turquoise (79, 195, 212);

    /** A stand-in picture: drawn at the size the kit expects, kept alive for the registry. */
    struct StandIn
    {
        const char* name;
        int width, height;
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> draw;
    };

    void fillBand (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom)
    {
        g.setGradientFill (juce::ColourGradient (top, 0.0f, r.getY(), bottom, 0.0f, r.getBottom(), false));
        g.fillRect (r);
    }

    std::vector<StandIn> standIns()
    {
        const auto grey = [] (int level) { return juce::Colour ((juce::uint8) level, (juce::uint8) level, (juce::uint8) level); };
        // The returned lambda copies top, bottom and grey, because it is called after standIns()
        // has returned and its locals are gone.
        const auto band = [grey] (int top, int bottom) { return [=] (juce::Graphics& g, juce::Rectangle<float> r) { fillBand (g, r, grey (top), grey (bottom)); }; };
        const auto cap = [] (juce::Colour c, bool left)
        {
            return [=] (juce::Graphics& g, juce::Rectangle<float> r)
            {
                g.setColour (c);
                // A negative trim widens the rectangle past the inner side of the picture. A left
                // cap 12 wide becomes 24 wide, so its right-hand corners are clipped away and only
                // the left ones look round. A right cap starts at -12 for the same reason.
                g.fillRoundedRectangle (r.withTrimmedLeft (left ? 0.0f : -r.getWidth()).withTrimmedRight (left ? -r.getWidth() : 0.0f), 10.0f);
            };
        };
        return {
            { "check_box_square_inactive", 32, 32, [] (juce::Graphics& g, juce::Rectangle<float> r)
              { g.setColour (juce::Colour (40, 40, 40)); g.fillRoundedRectangle (r.reduced (4.0f), 5.0f);
                g.setColour (juce::Colour (200, 200, 200)); g.drawRoundedRectangle (r.reduced (4.0f), 5.0f, 2.0f); } },
            { "check_box_square_active", 32, 32, [] (juce::Graphics& g, juce::Rectangle<float> r)
              { g.setColour (turquoise); g.fillRoundedRectangle (r.reduced (4.0f), 5.0f);
                juce::Path tick; tick.startNewSubPath (9.0f, 16.0f); tick.lineTo (14.0f, 22.0f); tick.lineTo (23.0f, 10.0f);
                g.setColour (juce::Colours::white); g.strokePath (tick, juce::PathStrokeType (3.0f)); } },
            { "butn_tool", 102, 60, [] (juce::Graphics& g, juce::Rectangle<float> r)
              { g.setColour (juce::Colour (70, 70, 70)); g.fillRoundedRectangle (r.reduced (2.0f), 8.0f); } },
            { "butn_tool-down", 102, 60, [] (juce::Graphics& g, juce::Rectangle<float> r)
              { g.setColour (turquoise.darker (0.4f)); g.fillRoundedRectangle (r.reduced (2.0f), 8.0f); } },
            { "Button_Cyan_Left", 12, 54, cap (turquoise.darker (0.2f), true) },
            { "Button_Cyan_Center", 12, 54, [] (juce::Graphics& g, juce::Rectangle<float> r) { g.setColour (turquoise.darker (0.2f)); g.fillRect (r); } },
            { "Button_Cyan_Right", 12, 54, cap (turquoise.darker (0.2f), false) },
            { "Button_Cyan_Left_Active", 12, 54, cap (turquoise, true) },
            { "Button_Cyan_Center_Active", 12, 54, [] (juce::Graphics& g, juce::Rectangle<float> r) { g.setColour (turquoise); g.fillRect (r); } },
            { "Button_Cyan_Right_Active", 12, 54, cap (turquoise, false) },
            { "ui_rpanel-top-left", 52, 54, band (56, 41) },
            { "ui_rpanel-top-center", 118, 54, band (56, 41) },
            { "ui_rpanel-top-right", 52, 54, band (56, 41) },
            { "ui_bpanel-left", 52, 54, band (36, 36) },
            { "ui_bpanel-center", 118, 54, band (36, 36) },
            { "ui_bpanel-right", 52, 54, band (36, 36) },
            { "ui_rpanel-bottom-left", 52, 54, band (36, 24) },
            { "ui_rpanel-bottom-center", 118, 54, band (36, 24) },
            { "ui_rpanel-bottom-right", 52, 54, band (36, 24) },
            { "ui_inset-rpanel-top", 446, 54, band (20, 32) },
            { "ui_inset-rpanel-center", 446, 54, band (25, 25) },
        };
    }

    // This initialiser runs before main, so the environment is registered before the tests start.
    // GoogleTest takes ownership of the object, so it must not be deleted here.
    [[maybe_unused]] testing::Environment* const guiEnvironment = testing::AddGlobalTestEnvironment (new GuiEnvironment());
}

namespace WidgetTest
{
    bool ensureKitPictures()
    {
        static bool ownPictures = false;
        // Static, so the encoded bytes whose addresses go to the registry last until the program
        // ends.
        static std::vector<juce::MemoryBlock> standInBytes;
        static bool done = false;
        if (done)
            return ownPictures;
        // Set before the work, so a later call skips it and returns the remembered answer.
        done = true;

       #if MORVANE_HAS_UI_PICTURES
        registerEmbeddedImages();
        ownPictures = true;
       #endif

        auto& registry = getImageResourceRegistry();
        // The list has 21 entries, below the 64 reserved, so push_back never reallocates and the
        // blocks stay where they are.
        standInBytes.reserve (64);
        for (const auto& standIn : standIns())
        {
            if (registry.find (standIn.name).data != nullptr)
                continue;
            juce::Image image (juce::Image::ARGB, standIn.width, standIn.height, true);
            {
                // The inner scope ends the drawing context before the image is encoded, so all
                // drawing has reached the pixels by then.
                juce::Graphics g (image);
                standIn.draw (g, image.getBounds().toFloat());
            }
            juce::MemoryOutputStream out;
            juce::PNGImageFormat().writeImageToStream (image, out);
            standInBytes.push_back (out.getMemoryBlock());
            // The pointer is taken from the stored block, not from the stream, which is destroyed
            // at the end of this iteration.
            registry.add (standIn.name, standInBytes.back().getData(), (int) standInBytes.back().getSize());
        }
        return ownPictures;
    }

    void pumpMessages (int ms)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    juce::File writeSnapshot (const juce::Image& snapshot, const juce::String& fileName)
    {
        // Static, so all calls share one folder object, which outlives the returned file names.
        static TestFiles::ScratchFolder scratch;
        const auto dirName = juce::SystemStats::getEnvironmentVariable ("MORVANE_WIDGET_SNAPSHOTS", {});
        const auto dir = dirName.isNotEmpty() ? juce::File (dirName) : scratch.get();
        dir.createDirectory();
        const auto file = dir.getChildFile (fileName);
        // JUCE opens an existing file for appending, so without the delete a new PNG would land
        // behind the old one.
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;
        // EXPECT_TRUE records a failure but does not stop, so the file name is returned even when
        // nothing could be written. The open check comes first and keeps the writer off a stream
        // that failed to open.
        EXPECT_TRUE (out.openedOk() && png.writeImageToStream (snapshot, out)) << file.getFullPathName();
        return file;
    }

    juce::Colour pixel (const juce::Image& image, int x, int y)
    {
        return image.getPixelAt (x, y);
    }

    juce::MouseEvent mouseEventAt (juce::Component& component, float x, float y)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> p (x, y);
        const auto now = juce::Time::getCurrentTime();
        // The event and the mouse-down share one position and one time, so it reads as a single,
        // undragged click with zero distance. The component is both receiver and originator, so x
        // and y are in its own coordinates.
        return juce::MouseEvent (source, p, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &component, &component, now, p, now, 1, false);
    }

    FakeController::FakeController()
    {
        workspace.setName ("workspace");
        workspace.setBounds (0, 0, 800, 600);
        setInstance (this);
    }

    FakeController::~FakeController() = default;

    void FakeController::beginModal (juce::Component* c, bool flag)
    {
        alertFlag = flag;
        events.push_back ("begin:" + c->getName());
        // Passing false asks whether c is anywhere in the modal stack, not just in front, so a
        // component lying under another one is not entered twice. The false given to
        // enterModalState leaves the keyboard focus alone.
        if (! c->isCurrentlyModal (false))
            c->enterModalState (false);
        c->setVisible (true);
    }

    void FakeController::endModal (juce::Component* c)
    {
        events.push_back ("end:" + c->getName());
        c->exitModalState (0);
        // Read after the exit, so on the message thread c no longer counts. The flag becomes true
        // when no modal component is left, and false while another remains.
        alertFlag = juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0;
    }

    void FakeController::controlChanged (juce::Component* sender)
    {
        events.push_back ("changed:" + sender->getName());
    }
}
