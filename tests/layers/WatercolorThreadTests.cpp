#include "layers/TwoTone.h"
#include "layers/Watercolor.h"

#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// A render works on a snapshot: the message thread may change the settings and drop the cached
// pictures while a worker renders. ThreadSanitizer builds run this to catch any shared state
// the render touches unguarded (the settings, the picture caches, the seed).
TEST (WatercolorThreads, RendersOnAWorkerWhileTheMainThreadChangesSettingsAndDropsCaches)
{
    auto input = TestPictures::makePhotoLike (64, 48, 3);

    for (int effect = 0; effect < 2; ++effect)
    {
        std::unique_ptr<Watercolor> layer = effect == 0 ? std::make_unique<Watercolor>() : std::make_unique<TwoTone>();
        std::atomic<bool> done { false };
        std::atomic<int> rendered { 0 };

        std::thread worker ([&]
        {
            LayerRenderContext context;
            context.input = input.get();
            context.base = input.get();
            context.scale = 0.25f;
            context.presetThumbnail = true;

            for (int i = 0; i < 4; ++i)
            {
                layer->markDirty();
                if (auto* out = layer->getOutput (context))
                    if (out->getWidth() == 64 && out->getHeight() == 48)
                        ++rendered;
            }

            done = true;
        });

        juce::Random random (42);
        for (int step = 0; ! done; ++step)
        {
            switch (step % 7)
            {
                case 0: { auto s = layer->getSettings(); s.textureStyle = random.nextInt (7); s.saturation = random.nextFloat(); layer->setSettings (s); break; }
                case 1: layer->dropPaper(); break;
                case 2: layer->dropWash(); break;
                case 3: layer->dropBloom(); break;
                case 4: layer->pickAssetEntry (random.nextBool(), 0); break;
                case 5: layer->randomize(); break;
                default: layer->controlChanged (WatercolorControls::flipBloomVerticle, {}); break;
            }

            (void) layer->getCachedPictures();
            std::this_thread::yield();
        }

        worker.join();
        EXPECT_EQ (rendered.load(), 4) << "effect " << effect;
    }
}
