/*
 * Takes the addresses of File members and getenv without calling them, so each name must be found
 * with no argument list after it.
 */
#include <cstdlib>
#include <juce_core/juce_core.h>

void pointers (juce::URL& url)
{
    auto check = &juce::File::exists;               // expect: File::exists
    auto load = & File :: loadFileAsString;         // expect: File::loadFileAsString
    auto stream = &juce::File::createInputStream;   // expect: File::createInputStream
    auto variable = &std::getenv;                   // expect: getenv
    // A File member has this name too, but here it is called on a URL.
    auto fromUrl = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress));
    auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});   // expect: SystemStats::getEnvironmentVariable
}
