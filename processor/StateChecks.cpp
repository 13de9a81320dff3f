#include "processor/StateChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Walks a document the way juce::XmlDocument does, over the same decoded code points, so that what it
// accepts is parsed by JUCE into exactly the structure it saw. Whatever JUCE would read differently
// (a stray quote, an unknown entity, a name with characters beyond ASCII) is refused instead.
class XmlSafetyScanner
{
public:
    XmlSafetyScanner (const juce::String& text, int maximumNesting) noexcept
        : input (text.getCharPointer())
        , maximumDepth (maximumNesting)
    {
    }

    bool accepts() noexcept
    {
        if (! skipWhitespace() || ! skipDoctype() || ! skipWhitespace() || ! readOpeningTag())
            return false;

        // Elements are tracked with a depth count instead of recursion.
        while (depth > 0)
            if (! readContent())
                return false;

        return true;
    }

private:
    juce::String::CharPointerType input;
    int maximumDepth;
    int depth = 0;

    static bool isWhitespace (juce::juce_wchar c) noexcept { return c == ' ' || (c >= 9 && c <= 13); }

    static bool isNameChar (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    bool startsWith (const char* prefix) const noexcept
    {
        auto p = input;
        for (; *prefix != 0; ++prefix, ++p)
            if (*p != (juce::juce_wchar) (unsigned char) *prefix)
                return false;
        return true;
    }

    // Moves past the next `terminator`; false when there is none.
    bool skipPast (const char* terminator) noexcept
    {
        for (; ! input.isEmpty(); ++input)
        {
            if (startsWith (terminator))
            {
                input += (int) std::strlen (terminator);
                return true;
            }
        }
        return false;
    }

    // Whitespace, comments and processing instructions, as JUCE skips them between tokens. Inside an
    // element's content a processing instruction is refused: JUCE steps back over it to read the text
    // that follows and loops for ever.
    bool skipWhitespace (bool allowInstructions = true) noexcept
    {
        for (;;)
        {
            while (isWhitespace (*input))
                ++input;

            if (input.isEmpty())
                return false;

            if (startsWith ("<!--"))
            {
                input += 4;
                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! allowInstructions)
                    return false;

                input += 2;
                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    // A DOCTYPE ends where its angle brackets balance; an internal subset could declare entities.
    bool skipDoctype() noexcept
    {
        if (! startsWith ("<!DOCTYPE"))
            return true;

        input += 9;
        for (auto level = 1; level > 0; ++input)
        {
            const auto c = *input;
            if (c == 0 || c == '[')
                return false;
            level += c == '<' ? 1 : (c == '>' ? -1 : 0);
        }
        return true;
    }

    bool readName() noexcept
    {
        if (! isNameChar (*input))
            return false;

        while (isNameChar (*input))
            ++input;

        // A character beyond ASCII could continue the name for JUCE.
        return *input < 0x80;
    }

    // After the '&': the five predefined entities and plain numeric references only.
    bool readReference() noexcept
    {
        for (const auto* name : {"amp;", "quot;", "apos;", "lt;", "gt;"})
        {
            auto p = input;
            auto matches = true;
            for (const auto* c = name; *c != 0 && matches; ++c, ++p)
                matches = juce::CharacterFunctions::toLowerCase (*p) == (juce::juce_wchar) *c && *p < 0x80;

            if (matches)
            {
                input = p;
                return true;
            }
        }

        if (*input != '#')
            return false;

        ++input;
        const auto hex = *input == 'x' || *input == 'X';
        if (hex)
            ++input;

        auto digits = 0;
        for (; *input != ';'; ++input, ++digits)
        {
            const auto c = *input;
            const auto isDigit = hex ? juce::CharacterFunctions::getHexDigitValue (c) >= 0 : (c >= '0' && c <= '9');
            if (! isDigit || digits == (hex ? 8 : 12))
                return false;
        }

        ++input;
        return hex || digits > 0;
    }

    bool readQuotedValue() noexcept
    {
        const auto quote = *input;
        ++input;

        for (;;)
        {
            const auto c = *input;
            if (c == 0)
                return false;

            ++input;
            if (c == quote)
                return true;

            if (c == '&' && ! readReference())
                return false;
        }
    }

    // From a '<' that opens an element to the end of its tag; a tag ending in '>' opens a level.
    bool readOpeningTag() noexcept
    {
        if (*input != '<')
            return false;

        ++input;
        if (! readName())
            return false;

        for (;;)
        {
            if (! skipWhitespace())
                return false;

            if (startsWith ("/>"))
            {
                input += 2;
                return true;
            }

            if (*input == '>')
            {
                ++input;
                return ++depth <= maximumDepth;
            }

            if (! readName() || ! skipWhitespace() || *input != '=')
                return false;

            ++input;
            if (! skipWhitespace() || (*input != '"' && *input != '\''))
                return false;

            if (! readQuotedValue())
                return false;
        }
    }

    // One item inside an open element: a closing tag, CDATA, a child element or a run of text.
    bool readContent() noexcept
    {
        if (! skipWhitespace (false))
            return false;

        if (startsWith ("</"))
        {
            // JUCE closes the element at any "</" and skips to the next '>'.
            if (! skipPast (">"))
                return false;

            --depth;
            return true;
        }

        if (startsWith ("<![CDATA["))
        {
            input += 9;
            return skipPast ("]]>");
        }

        if (*input == '<')
            return readOpeningTag();

        for (;;)
        {
            const auto c = *input;
            if (c == 0)
                return false;

            if (c == '<')
            {
                if (! startsWith ("<!--"))
                    return true;

                input += 4;
                if (! skipPast ("-->"))
                    return false;

                continue;
            }

            ++input;
            if (c == '&' && ! readReference())
                return false;
        }
    }
};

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

bool isXmlSafeToParse (const juce::String& text, int maximumNesting)
{
    return XmlSafetyScanner (text, maximumNesting).accepts();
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

bool hasTagIgnoringCase (const juce::XmlElement& element, const juce::String& tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}
