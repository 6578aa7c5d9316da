#include "product/TestProduct.h"

#include "app/SettingsFile.h"
#include "online/MakerServer.h"

TestProduct::TestProduct()
{
    getShareParts().pageLauncher = [this] (const juce::StringArray& arguments)
    {
        openedPages.add (arguments.joinIntoString ("|"));
        return true;
    };
}

void TestProduct::useMakerServer (const juce::String& address)
{
    if (auto* file = getSettings())
        file->setValue (MakerServer::settingKey, address);
}
