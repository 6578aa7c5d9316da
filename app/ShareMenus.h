#pragma once

#include "app/GenericAppComponent.h"
#include "online/ExternalOpener.h"
#include "online/KwProShareController.h"
#include "online/KwProShareSendToAppController.h"
#include "widgets/KwCallOutBox.h"

#include <memory>

class GenericAppComponentLayers;

/** What the workspace keeps for its share menu: the menu panel (created once, filled at its first
    showing and again after a choice), the call-out box while the menu is open, the "Send To..."
    controller, and the receiver of the panel's, the box's and the send-to controller's calls.
    Message thread only.
*/
struct ShareMenuParts
{
    explicit ShareMenuParts (GenericAppComponentLayers& owner);
    ~ShareMenuParts();

    class Callbacks;
    std::unique_ptr<Callbacks> callbacks;

    std::unique_ptr<KwProShareController> panel;
    std::unique_ptr<KwCallOutBox> box;          ///< borrows the panel: declared after it, goes first
    std::unique_ptr<KwProShareSendToAppController> sendTo;

    /** Starts the programs that open the maker's pages and the support mail (tests swap it). */
    ExternalOpener::Launcher pageLauncher = GenericAppComponent::startUserProgram;

    /** Where "Send To..." looks for applications and writes pictures (read when the send-to
        controller is created; tests change it before).
    */
    KwProShareSendToAppController::Options sendToOptions;

    JUCE_DECLARE_NON_COPYABLE (ShareMenuParts)
};
