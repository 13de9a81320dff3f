#include "processor/StateChecks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Index of the first byte after `terminator`, searching from `from`; numBytes when absent.
std::size_t skipPast (const char* text, std::size_t numBytes, std::size_t from, const char* terminator) noexcept
{
    const auto length = std::strlen (terminator);

    for (auto i = from; i + length <= numBytes; ++i)
        if (std::memcmp (text + i, terminator, length) == 0)
            return i + length;

    return numBytes;
}

bool startsWith (const char* text, std::size_t numBytes, std::size_t at, const char* prefix) noexcept
{
    const auto length = std::strlen (prefix);
    return at + length <= numBytes && std::memcmp (text + at, prefix, length) == 0;
}

bool startsWithIgnoringCase (const char* text, std::size_t numBytes, std::size_t at, const char* prefix) noexcept
{
    const auto length = std::strlen (prefix);
    if (at + length > numBytes)
        return false;

    for (std::size_t k = 0; k < length; ++k)
        if (std::toupper ((unsigned char) text[at + k]) != (unsigned char) prefix[k])
            return false;

    return true;
}

// JUCE's number parser gathers an exponent's digits in an int, which overflows past nine of them.
// No finite float needs more than three; more than six significant ones make no usable value.
bool hasLongExponent (const juce::String& text)
{
    // The parser reads the first exponent mark it meets.
    const auto lower = text.indexOfChar ('e');
    const auto upper = text.indexOfChar ('E');
    const auto e = lower < 0 ? upper : (upper < 0 ? lower : juce::jmin (lower, upper));
    if (e < 0)
        return false;

    auto digits = 0;
    auto cursor = (text.getCharPointer() + e + 1);
    if (*cursor == '+' || *cursor == '-')
        ++cursor;

    while (*cursor == '0')
        ++cursor;

    while (cursor.isDigit() && digits <= 6)
    {
        ++cursor;
        ++digits;
    }

    return digits > 6;
}

bool isFiniteNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble())
        return std::isfinite ((double) value);

    if (! value.isString())
        return false;

    const auto text = value.toString().trim();
    if (text.isEmpty() || hasLongExponent (text))
        return false;

    auto cursor = text.getCharPointer();
    const auto number = juce::CharacterFunctions::readDoubleValue (cursor);
    return cursor.findEndOfWhitespace().isEmpty() && std::isfinite (number);
}
} // namespace

bool isXmlNestingWithin (const char* text, std::size_t numBytes, int maximumNesting) noexcept
{
    auto depth = 0;

    for (std::size_t i = 0; i < numBytes; ++i)
    {
        if (text[i] != '<')
            continue;

        if (startsWith (text, numBytes, i, "<!--"))
        {
            i = skipPast (text, numBytes, i + 4, "-->") - 1;
        }
        else if (startsWith (text, numBytes, i, "<![CDATA["))
        {
            i = skipPast (text, numBytes, i + 9, "]]>") - 1;
        }
        else if (startsWith (text, numBytes, i, "</"))
        {
            depth = depth > 0 ? depth - 1 : 0;
        }
        else if (startsWith (text, numBytes, i, "<!") || startsWith (text, numBytes, i, "<?"))
        {
            i = skipPast (text, numBytes, i + 2, ">") - 1;
        }
        else
        {
            if (++depth > maximumNesting)
                return false;

            // Find the end of the tag, stepping over quoted attribute values.
            auto quote = '\0';
            auto j = i + 1;
            for (; j < numBytes; ++j)
            {
                const auto c = text[j];
                if (quote != '\0')
                {
                    if (c == quote)
                        quote = '\0';
                }
                else if (c == '"' || c == '\'')
                {
                    quote = c;
                }
                else if (c == '>')
                {
                    break;
                }
            }

            if (j < numBytes && text[j - 1] == '/')
                --depth;

            i = j;
        }
    }

    return true;
}

bool declaresXmlEntities (const char* text, std::size_t numBytes) noexcept
{
    for (std::size_t i = 0; i < numBytes; ++i)
    {
        if (! startsWithIgnoringCase (text, numBytes, i, "<!DOCTYPE"))
            continue;

        // The declaration ends where its angle brackets balance, as JUCE's parser reads it.
        auto depth = 1;
        auto j = i + 9;
        for (; j < numBytes && depth > 0; ++j)
        {
            if (text[j] == '[')
                return true;

            depth += text[j] == '<' ? 1 : (text[j] == '>' ? -1 : 0);
        }

        // Declarations within this one were scanned with it; carry on after it, in linear time.
        i = j - 1;
    }

    return false;
}

bool hasInstructionsAfterRootStart (const char* text, std::size_t numBytes) noexcept
{
    auto insideRoot = false;

    for (std::size_t i = 0; i + 1 < numBytes; ++i)
    {
        if (text[i] != '<')
            continue;

        if (text[i + 1] == '?')
        {
            if (insideRoot)
                return true;
        }
        else if (text[i + 1] != '!')
        {
            insideRoot = true;
        }
    }

    return false;
}

bool isWellFormedUtf8 (const char* text, std::size_t numBytes) noexcept
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (text);

    for (std::size_t i = 0; i < numBytes && bytes[i] != 0;)
    {
        const auto lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The range of the second byte rules out overlong forms, surrogates and values past U+10FFFF.
        auto extra = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            extra = 1;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            extra = 2;
            low = (unsigned char) (lead == 0xe0 ? 0xa0 : 0x80);
            high = (unsigned char) (lead == 0xed ? 0x9f : 0xbf);
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            extra = 3;
            low = (unsigned char) (lead == 0xf0 ? 0x90 : 0x80);
            high = (unsigned char) (lead == 0xf4 ? 0x8f : 0xbf);
        }
        else
        {
            return false;
        }

        if (numBytes - i <= (std::size_t) extra)
            return false;

        for (auto k = 1; k <= extra; ++k)
        {
            const auto next = bytes[i + (std::size_t) k];
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
                return false;
        }

        i += (std::size_t) extra + 1;
    }

    return true;
}

bool isInvalidUtf8 (const char* text, std::size_t numBytes) noexcept
{
    return ! isWellFormedUtf8 (text, numBytes);
}

bool hasRepeatedAttributes (const juce::XmlElement& element)
{
    std::vector<juce::String> names;
    names.reserve ((std::size_t) element.getNumAttributes());

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));

    std::sort (names.begin(), names.end());
    if (std::adjacent_find (names.begin(), names.end()) != names.end())
        return true;

    for (const auto* child : element.getChildIterator())
        if (hasRepeatedAttributes (*child))
            return true;

    return false;
}

void removeUnusableParameterValues (juce::ValueTree& state)
{
    static const juce::Identifier paramType ("PARAM");
    static const juce::Identifier idProperty ("id");
    static const juce::Identifier valueProperty ("value");

    for (auto child : state)
        if ((child.hasType (paramType) || child.hasProperty (idProperty)) && child.hasProperty (valueProperty) &&
            ! isFiniteNumber (child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
}
