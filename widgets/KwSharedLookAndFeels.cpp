/*
 * Keeps one look-and-feel per type key in a single holder that is built on the first request. A
 * request searches the holder's list and runs the factory only on a miss, while counting and
 * destroying look for an existing holder and never build one. The holder ends through
 * destroySharedLookAndFeels or with the framework's shutdown objects, and both routes run the same
 * destructor.
 */
#include "widgets/KwSharedLookAndFeels.h"

#include <vector>

namespace
{
    class SharedLookAndFeelHolder : private juce::DeletedAtShutdown
    {
    public:
        ~SharedLookAndFeelHolder() override
        {
            destroyAll();
            if (instance == this)
                instance = nullptr;
        }

        static SharedLookAndFeelHolder* getIfExists() noexcept { return instance; }

        static SharedLookAndFeelHolder& get()
        {
            if (instance == nullptr)
                instance = new SharedLookAndFeelHolder();
            return *instance;
        }

        juce::LookAndFeel& getOrCreate (std::type_index key, const std::function<std::unique_ptr<juce::LookAndFeel>()>& create)
        {
            for (auto& entry : entries)
                if (entry.key == key)
                    return *entry.lookAndFeel;

            // The factory must return an object, since it is dereferenced straight away.
            // References handed out survive growth of the vector, because only the owning pointers
            // move.
            entries.push_back ({ key, create() });
            return *entries.back().lookAndFeel;
        }

        void destroyAll()
        {
            while (! entries.empty())
            {
                // The local keeps the object alive until the end of the pass, so the default is
                // reset before its look-and-feel dies.
                auto last = std::move (entries.back());
                entries.pop_back();
                if (&juce::LookAndFeel::getDefaultLookAndFeel() == last.lookAndFeel.get())
                    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
            }
        }

        int count() const noexcept { return (int) entries.size(); }

    private:
        struct Entry
        {
            std::type_index key;
            std::unique_ptr<juce::LookAndFeel> lookAndFeel;
        };

        // The framework's desktop holds the default look-and-feel; making sure it exists first means
        // it is deleted after this holder at shutdown, so resetting the default never re-creates it.
        SharedLookAndFeelHolder() { juce::Desktop::getInstance(); }

        std::vector<Entry> entries;
        static inline SharedLookAndFeelHolder* instance = nullptr;
    };
}

juce::LookAndFeel& KwSharedLookAndFeels::getOrCreate (std::type_index key,
                                                      const std::function<std::unique_ptr<juce::LookAndFeel>()>& create)
{
    return SharedLookAndFeelHolder::get().getOrCreate (key, create);
}

int KwSharedLookAndFeels::count()
{
    auto* holder = SharedLookAndFeelHolder::getIfExists();
    return holder != nullptr ? holder->count() : 0;
}

void destroySharedLookAndFeels()
{
    // Deleting null does nothing and the destructor clears instance, so a second call has no
    // effect and a later request starts a new holder.
    delete SharedLookAndFeelHolder::getIfExists();
}
