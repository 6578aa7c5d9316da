#include "imaging/stored/StoredNumbers.h"

#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace
{
    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    /** The "C" locale, so that a stored "0.5" reads the same whatever the user's locale. */
    locale_t cLocale() noexcept
    {
        static const locale_t locale = newlocale (LC_ALL_MASK, "C", locale_t {});
        return locale;
    }

    /** Where the longest decimal number at text starts ends (text itself when there is none). */
    const char* endOfDecimal (const char* text) noexcept
    {
        const char* p = text;

        if (*p == '+' || *p == '-')
            ++p;

        const char* digits = p;
        while (isDigit (*p))
            ++p;

        bool any = p != digits;

        if (*p == '.')
        {
            const char* fraction = ++p;
            while (isDigit (*p))
                ++p;
            any = any || p != fraction;
        }

        if (! any)
            return text;

        if (*p == 'e' || *p == 'E')
        {
            const char* q = p + 1;

            if (*q == '+' || *q == '-')
                ++q;

            if (isDigit (*q))
            {
                while (isDigit (*q))
                    ++q;
                p = q;
            }
        }

        return p;
    }
}

namespace StoredNumbers
{
int toInt (const juce::String& text) noexcept
{
    auto s = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *s == '-';

    if (negative)
        ++s;

    unsigned int value = 0;

    for (;;)
    {
        const auto c = s.getAndAdvance();

        if (c < '0' || c > '9')
            break;

        value = value * 10u + static_cast<unsigned int> (c - '0');
    }

    return static_cast<int> (negative ? 0u - value : value);
}

double toDouble (const juce::String& text) noexcept
{
    const char* start = text.toRawUTF8();

    while (*start == ' ' || (*start >= '\t' && *start <= '\r'))
        ++start;

    const char* end = endOfDecimal (start);

    if (end == start)
    {
        // The words the framework's reader also takes.
        const char* word = start + ((*start == '+' || *start == '-') ? 1 : 0);
        const bool negative = *start == '-';

        if (juce::String (word).startsWithIgnoreCase ("inf"))
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

        if (juce::String (word).startsWithIgnoreCase ("nan"))
            return std::numeric_limits<double>::quiet_NaN();

        return 0.0;
    }

    // strtod gives HUGE_VAL past the range and 0 below it, in the "C" locale.
    const std::string number (start, end);
    return strtod_l (number.c_str(), nullptr, cLocale());
}
}
