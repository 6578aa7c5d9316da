#pragma once

#include "imaging/pixels/KwFloatRect.h"
#include "imaging/pixels/KwImageRgbaBytes.h"
#include "panels/CropController.h"
#include "widgets/KwCallOutBox.h"

#include <functional>
#include <memory>

/** What the workspace keeps of the crop: the last applied frame and aspect mode (between
    openings), and while the crop panel is open its source picture, the panel and its call-out
    box.

    Ownership: the session owns the panel; the box is a child of the workspace component (so the
    workspace deletes it with its other children) and is tracked here by a safe pointer. retire()
    takes both out of use at once and deletes them on a later turn of the message loop, because
    the panel's own apply button may still be reporting when the crop is closed.

    Message thread only.
*/
class CropSession
{
public:
    /** Passes the panel's and the box's reports to the workspace's handler. */
    struct Receiver : public KwControlChangedCallback
    {
        std::function<void (juce::Component*)> handler;
        void controlChanged (juce::Component* sender) override { if (handler) handler (sender); }
    };

    CropSession() = default;
    ~CropSession() = default;

    /** True while a crop panel is open. */
    bool isOpen() const noexcept { return panel != nullptr; }

    /** Forgets the stored frame and mode (a new picture was opened). */
    void forgetStoredCrop() noexcept
    {
        storedFractions = KwFloatRect::empty();
        storedMode = 0;
    }

    /** Drops the source, cuts the panel and box loose (no more reports, box out of its parent)
        and deletes them once the message loop runs again. Nothing when no panel is open.
    */
    void retire()
    {
        source = nullptr;

        if (panel != nullptr)
        {
            panel->receiver = nullptr;
            panel->setPicture (nullptr);
        }

        std::unique_ptr<KwCallOutBox> oldBox (box.getComponent());
        box = nullptr;

        if (oldBox != nullptr)
        {
            oldBox->receiver = nullptr;

            if (auto* parent = oldBox->getParentComponent())
                parent->removeChildComponent (oldBox.get());
        }

        if (panel == nullptr && oldBox == nullptr)
            return;

        // The box goes before the panel it borrows.
        auto doomed = std::make_shared<std::pair<std::unique_ptr<CropController>, std::unique_ptr<KwCallOutBox>>> (
            std::move (panel), std::move (oldBox));
        juce::MessageManager::callAsync ([doomed] { doomed->second.reset(); doomed->first.reset(); });
    }

    Receiver receiver;                                      // first: outlives panel and box
    KwFloatRect storedFractions;                            // empty until the first crop
    int storedMode = 0;
    KwRef<KwImageRgbaBytes> source;                         // read back from the cache file
    std::unique_ptr<CropController> panel;
    juce::Component::SafePointer<KwCallOutBox> box;         // a child of the workspace

private:
    JUCE_DECLARE_NON_COPYABLE (CropSession)
};
