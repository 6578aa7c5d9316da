#include "app/GenericAppComponentLayers.h"

GenericAppComponentLayers::GenericAppComponentLayers()
{
    instance = this;
    KwWorkspaceController::setInstance (this);
}

GenericAppComponentLayers::~GenericAppComponentLayers()
{
    stopTimer (1000);
    stopTimer (1100);
    stopTimer (1101);
    stopTimer (303);
}

void GenericAppComponentLayers::initialiseComplete()
{
    startTimer (1000, 100);
    createSendToController();
    createShareController();
}

void GenericAppComponentLayers::timerCallback (int timerID)
{
    stopTimer (timerID);

    switch (timerID)
    {
        case 1000: GenericAppComponent::initialiseComplete(); return;
        case 1100: saveImage(); return;
        case 1101: saveProject (false); return;
        case 303:  startProjectSaveJob(); return;   // it may start 303 again to wait for a render
        default:   break;
    }

    GenericAppComponent::timerCallback (timerID);
}

void GenericAppComponentLayers::setTooltips()
{
    beforeSetTooltips();
}
