#pragma once

#include <juce_core/juce_core.h>

/** Numbers read from stored text (property sets, projects, presets).

    They read text the way juce::String's getIntValue and getDoubleValue do, but stay defined
    for any text a file may hold: the framework's readers overflow a signed int on long
    exponents and on the most negative int.
*/
namespace StoredNumbers
{
    /** Leading white space, an optional '-', then decimal digits; anything else ends the
        number. No digits give 0; a value past the int range wraps around, as the
        framework's reader gives it.
    */
    int toInt (const juce::String& text) noexcept;

    /** Leading white space, then a decimal number with an optional sign, fraction and
        exponent ("inf" and "nan" too); anything else ends the number. No number gives 0;
        a value past the double range gives an infinity, one below it 0.
    */
    double toDouble (const juce::String& text) noexcept;
}
