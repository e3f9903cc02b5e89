/*
 * Checks incoming parameter XML and trees against the live parameter set and rewrites them into a
 * form the state can take. xmlFromBinaryGuarded and xmlFromFileGuarded scan the raw text before
 * the JUCE reader sees it. validateStateXml then requires every row to be a known PARAM leaf
 * holding a strict number, and normaliseLoadedState clamps, removes duplicates and fills in
 * defaults on a copy. The remaining helpers edit PARAM rows by id, either among a tree's direct
 * children or, for defaults and the filter migration, at every depth.
 */
#include "engine/ParameterTree.h"

#include "engine/ParameterLayout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace
{
const juce::Identifier paramType ("PARAM");
const juce::Identifier idProperty ("id");
const juce::Identifier valueProperty ("value");
const juce::Identifier sentinelsVersionProperty ("filterOffSentinelsVersion");

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// The layout's default in plain units, as the parameter itself would snap it.
double plainDefault (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    // The stored default is normalised. Clamping it to 0..1 keeps the conversion inside the range,
    // and snapping gives the value the parameter itself would hold.
    return (double) range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue())));
}

bool startsWithDoctype (const char* text, size_t length)
{
    // text points just after a '<'. The comparison upper-cases the text, so "<!doctype" is caught
    // as well as "<!DOCTYPE".
    constexpr char word[] = "!DOCTYPE";
    if (length < sizeof (word) - 1)
        return false;

    for (size_t i = 0; i < sizeof (word) - 1; ++i)
        if (std::toupper ((unsigned char) text[i]) != word[i])
            return false;

    return true;
}

// "&#x" followed only by hex digits up to the end of the text.
bool endsInsideHexReference (const char* text, size_t length)
{
    // text starts at an '&'. "&#x4F" at the very end returns true; "&#x4F;" returns false.
    if (length < 3 || text[1] != '#' || (text[2] != 'x' && text[2] != 'X'))
        return false;

    size_t i = 3;
    while (i < length && std::isxdigit ((unsigned char) text[i]))
        ++i;

    return i == length;
}

template <typename Visit>
void visitDepthFirst (juce::ValueTree node, Visit&& visit)
{
    visit (node);
    for (int i = 0; i < node.getNumChildren(); ++i)
        visitDepthFirst (node.getChild (i), visit);
}
} // namespace

bool parseStrictNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();
    auto p = trimmed.getCharPointer();

    // The scan relies on the pointer reading 0 at the end of the string, which stops every loop.
    // Digits before and after the point count together, so ".5" and "5." pass but "." and "-"
    // fail.
    if (*p == '+' || *p == '-')
        ++p;

    int digits = 0;
    while (isDigit (*p))
        ++p, ++digits;

    if (*p == '.')
        for (++p; isDigit (*p); ++p)
            ++digits;

    if (digits == 0)
        return false;

    // An exponent needs at least one digit: "1e" and "1e+" fail, while "1e3" passes.
    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;

        int exponentDigits = 0;
        while (isDigit (*p))
            ++p, ++exponentDigits;

        if (exponentDigits == 0)
            return false;
    }

    if (! p.isEmpty())
        return false;

    // The scan alone does not bound the size: "1e999" passes it but parses to infinity and is
    // refused here.
    const auto parsed = trimmed.getDoubleValue();
    if (! std::isfinite (parsed))
        return false;

    value = parsed;
    return true;
}

bool validateStateXml (const juce::XmlElement& element, const juce::AudioProcessorValueTreeState& state)
{
    if (! element.hasTagName (state.state.getType().toString()))
        return false;

    juce::Array<std::pair<juce::String, double>> seen;
    return collectStateParams (element, state, seen);
}

bool collectStateParams (const juce::XmlElement& element, const juce::AudioProcessorValueTreeState& state,
                         juce::Array<std::pair<juce::String, double>>& seen)
{
    // Text content shows up as unnamed children, so it fails the tag test like any stray element.
    for (auto* row : element.getChildIterator())
    {
        // Each child must be a childless PARAM with both attributes, a known non-empty id and a
        // strict number. One bad row rejects the whole element.
        if (! row->hasTagName ("PARAM") || row->getNumChildElements() > 0)
            return false;

        if (! row->hasAttribute ("id") || ! row->hasAttribute ("value"))
            return false;

        const auto id = row->getStringAttribute ("id");
        if (id.isEmpty() || state.getParameter (id) == nullptr)
            return false;

        double value = 0.0;
        if (! parseStrictNumber (row->getStringAttribute ("value"), value))
            return false;

        // A repeated id is accepted only with an equal parsed value: "1" and "1.0" for the same id
        // pass, but "1" and "2" fail.
        const auto earlier = std::find_if (seen.begin(), seen.end(), [&] (const auto& pair) { return pair.first == id; });
        if (earlier != seen.end())
        {
            if (earlier->second != value)
                return false;
        }
        else
        {
            seen.add ({ id, value });
        }
    }

    return true;
}

bool normaliseLoadedState (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state,
                           const juce::StringArray& idsToSkip)
{
    if (! tree.isValid() || tree.getType() != state.state.getType())
        return false;

    // All edits go to a copy that replaces tree only at the end, so an early false leaves the
    // caller's tree as it was.
    auto copy = tree.createCopy();
    juce::StringArray seen;

    for (int index = 0; index < copy.getNumChildren();)
    {
        auto child = copy.getChild (index);
        if (child.getType() != paramType)
        {
            ++index;
            continue;
        }

        const auto id = child.getProperty (idProperty).toString();
        auto* parameter = state.getParameter (id);

        // Rows with unknown or skipped ids are dropped, and so is every later row for an id
        // already kept, so the first occurrence wins whatever its value. index stays put after a
        // removal because the next child moves into this slot.
        if (parameter == nullptr || idsToSkip.contains (id) || seen.contains (id))
        {
            copy.removeChild (index, nullptr);
            continue;
        }

        double value = 0.0;
        // A row whose value is not a strict number fails the whole load rather than falling back
        // to a default.
        if (! parseStrictNumber (child.getProperty (valueProperty).toString(), value))
            return false;

        const auto& range = parameter->getNormalisableRange();
        // The value is clamped as a double before it is narrowed to float, so 1e300 becomes the
        // range end instead of an infinite float.
        const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, value);
        child.setProperty (valueProperty, (double) range.snapToLegalValue (clamped), nullptr);
        seen.add (id);
        ++index;
    }

    // In the second pass, each ranged parameter that has no row left, other than a skipped id,
    // gets a row at its default. Parameters that are not RangedAudioParameter get no row.
    for (auto* processorParameter : state.processor.getParameters())
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processorParameter);
        if (parameter == nullptr)
            continue;

        const auto id = parameter->getParameterID();
        if (! idsToSkip.contains (id) && ! seen.contains (id))
            setParamValueInTree (copy, id, plainDefault (*parameter));
    }

    tree = copy;
    return true;
}

void setParamValueInTree (juce::ValueTree& tree, const juce::String& id, double value)
{
    // Only direct children are searched, and only by their id property. If none matches, a new
    // PARAM row is appended.
    auto row = tree.getChildWithProperty (idProperty, id);
    if (! row.isValid())
    {
        row = juce::ValueTree (paramType);
        row.setProperty (idProperty, id, nullptr);
        tree.appendChild (row, nullptr);
    }

    row.setProperty (valueProperty, value, nullptr);
}

void setAllParamsToDefault (juce::ValueTree& tree, const juce::AudioProcessorValueTreeState& state)
{
    visitDepthFirst (tree, [&] (juce::ValueTree node) {
        if (node.getType() != paramType)
            return;

        if (auto* parameter = state.getParameter (node.getProperty (idProperty).toString()))
            node.setProperty (valueProperty, plainDefault (*parameter), nullptr);
    });
}

void stripSlotStateProperties (juce::ValueTree& tree)
{
    // Removes both root properties and every direct bypassOn row, so the tree no longer carries a
    // bypass setting.
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);
    removeParamsById (tree, "bypassOn");
}

void removeParamsById (juce::ValueTree& tree, const juce::String& id)
{
    // The loop walks backwards so that removing a child does not shift the ones still to be
    // visited.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (child.getType() == paramType && child.getProperty (idProperty).toString() == id)
            tree.removeChild (i, nullptr);
    }
}

bool copyParamFromTree (const juce::ValueTree& source, juce::ValueTree& target, const juce::String& id)
{
    // The target row is removed even when the source has none, so a false return leaves target
    // without that id.
    removeParamsById (target, id);

    for (const auto& child : source)
    {
        if (child.getType() == paramType && child.getProperty (idProperty).toString() == id)
        {
            // Only the first matching row is copied, and as a deep copy, so target and source
            // share no nodes.
            target.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }

    return false;
}

void migrateFilterOffSentinels (juce::ValueTree& tree)
{
    // The version property makes the migration run at most once per tree, and it is set even when
    // no row matched.
    if (! tree.isValid() || tree.hasProperty (sentinelsVersionProperty))
        return;

    visitDepthFirst (tree, [] (juce::ValueTree node) {
        if (node.getType() != paramType)
            return;

        const auto id = node.getProperty (idProperty).toString();
        const auto x = (float) (double) node.getProperty (valueProperty);

        // Only values within 0.0001 of 10 and 20000 move: an hpfHz of 10 becomes 0 and an lpfHz of
        // 20000 becomes 20001, while 10.5 stays a cutoff.
        if (id == "hpfHz" && std::abs (x - 10.0f) <= 0.0001f)
            node.setProperty (valueProperty, (double) hpfOffValue, nullptr);
        else if (id == "lpfHz" && std::abs (x - 20000.0f) <= 0.0001f)
            node.setProperty (valueProperty, (double) lpfOffValue, nullptr);
    });

    tree.setProperty (sentinelsVersionProperty, 1, nullptr);
}

bool xmlTextIsSafeToParse (const char* text, size_t length)
{
    // Every element the reader opens starts at a '<' of its own, so counting them bounds the depth.
    constexpr int maxElementOpenings = 512;

    // The reader decodes UTF-8 without checking it, and a broken sequence or a hex character
    // reference cut off by the end makes it read past the terminator.
    if (text == nullptr || length == 0 || std::memchr (text, 0, length) != nullptr
        || ! juce::CharPointer_UTF8::isValidString (text, (int) length))
        return false;

    int openings = 0;

    // A '<' followed by '/' closes an element and is not counted. Any other '<', including
    // comments and the declaration, counts toward the limit, so a 513th opening returns false.
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] == '&' && endsInsideHexReference (text + i, length - i))
            return false;

        if (text[i] != '<' || (i + 1 < length && text[i + 1] == '/'))
            continue;

        // Inside an element, a processing instruction followed by text sends the reader round in
        // circles; ours only ever starts the text (the XML declaration).
        if (i > 0 && i + 1 < length && text[i + 1] == '?')
            return false;

        if (++openings > maxElementOpenings || startsWithDoctype (text + i + 1, length - i - 1))
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> xmlFromBinaryGuarded (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 binaryXmlMagic = 0x21324356;

    // At least one byte must follow the 8-byte header, which holds a magic value and the text
    // length.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    juce::uint32 header[2] {};
    // memcpy means data need not be aligned. Both header words are read as little-endian.
    std::memcpy (header, data, sizeof (header));
    const auto declaredLength = (int) juce::ByteOrder::swapIfBigEndian (header[1]);
    if (juce::ByteOrder::swapIfBigEndian (header[0]) != binaryXmlMagic || declaredLength <= 0)
        return {};

    const auto* text = static_cast<const char*> (data) + 8;
    // Only the declared bytes, and no more than are present, are scanned: a 100-byte text with a
    // declared length of 50 has 50 bytes checked.
    if (! xmlTextIsSafeToParse (text, (size_t) std::min (sizeInBytes - 8, declaredLength)))
        return {};

    return juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
}

std::unique_ptr<juce::XmlElement> xmlFromFileGuarded (const juce::File& file, juce::int64 maxBytes)
{
    if (! file.existsAsFile() || file.getSize() <= 0 || file.getSize() > maxBytes)
        return {};

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.isEmpty())
        return {};

    auto* text = static_cast<const char*> (bytes.getData());
    auto length = bytes.getSize();
    // A leading UTF-8 byte order mark is skipped so that the scan and the parser start at the
    // first character.
    if (length >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
        text += 3, length -= 3;

    if (! xmlTextIsSafeToParse (text, length))
        return {};

    // Parsed from memory: the document has no input source, so nothing outside it is ever read.
    return juce::XmlDocument::parse (juce::String::fromUTF8 (text, (int) length));
}
