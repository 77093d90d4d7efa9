// JSON layouts and the older widget documents come from mods: cut at every length and mutated by a
// seeded generator (bit flips, numbers set to 0, -1 and extremes, nesting deepened), each must be
// refused or read into a tree within its limits, never crash, hang or allocate without bound.
#include "engine/editor/ActionManagerEx.h"
#include "engine/editor/BinaryJson.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/WidgetPropertiesReader.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/engine/editor/armature/ArmatureFormTestSupport.h"
#include "tests/support/SeededDamage.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace legacycorruption
{

// Damages a text by small random edits drawn from a seeded generator, so that a failing input
// comes back on every run with the same seed.
class TextMutator : public testsupport::SeededNumbers
{
public:
  using SeededNumbers::SeededNumbers;

  std::string mutate(const std::string& input)
  {
    std::string out = input;
    // One to three edits, each made on the result of the one before. The loop ends early on an
    // empty text, because the remainder by a size of zero is undefined.
    const int edits = 1 + static_cast<int>(next() % 3);
    for (int e = 0; e < edits && !out.empty(); ++e)
    {
      const std::size_t at = next() % out.size();
      switch (next() % 5)
      {
      case 0:
        out[at] = static_cast<char>(out[at] ^ (1u << (next() % 8)));
        break;
      case 1:
        replaceNumberAt(out, at);
        break;
      case 2:
        // Deeper nesting: an object or array opened many times over.
        out.insert(at, std::string(1 + next() % 400, next() % 2 == 0 ? '[' : '{'));
        break;
      case 3:
        // erase() stops at the end of the text, so a position near the end simply removes fewer
        // characters.
        out.erase(at, 1 + next() % 8);
        break;
      default:
        // Repeats a piece of the text, 1 to 40 characters long, at another place, which can double
        // keys, values or brackets. substr() makes a copy first, so inserting into the same string
        // is no problem.
        out.insert(at, out.substr(next() % out.size(), 1 + next() % 40));
        break;
      }
    }
    return out;
  }

private:
  // The next number from the position on becomes 0, -1 or an extreme.
  void replaceNumberAt(std::string& text, std::size_t at)
  {
    // Beside 0 and -1 these are the limits of signed 32-bit integers, the largest unsigned one,
    // numbers beyond the range of a float, and one too large for 64 bits.
    static const char* const values[] = {"0",     "-1",     "2147483647", "-2147483648",
                                         "1e300", "-1e300", "4294967295", "99999999999999999999"};
    // Looks forward only, and leaves the text alone when no digit or minus follows. The match may
    // begin inside a number: from the point of "0.1" it finds the 1, and the result is "0."
    // followed by the new value.
    const std::size_t start = text.find_first_of("-0123456789", at);
    if (start == std::string::npos)
    {
      return;
    }
    // Without a later character that cannot belong to a number, the number runs to the end of the
    // text.
    const std::size_t end = text.find_first_not_of("-+.eE0123456789", start);
    text.replace(start, (end == std::string::npos ? text.size() : end) - start, values[next() % 8]);
  }
};

// Gives every proper prefix, from the empty text to all but the last character, and then the
// mutations. The whole valid text is not added. One mutator serves all the mutations, so each
// depends on the draws before it.
std::vector<std::string> damagedTexts(const std::string& valid, int mutations, std::uint32_t seed)
{
  std::vector<std::string> out;
  for (std::size_t length = 0; length < valid.size(); ++length)
  {
    out.push_back(valid.substr(0, length));
  }
  TextMutator mutator(seed);
  for (int i = 0; i < mutations; ++i)
  {
    out.push_back(mutator.mutate(valid));
  }
  return out;
}

// Counts the levels below the node: 0 for a node without children, 1 for one with only leaves. The
// node must not be null, so callers check for a refused document first.
int treeDepth(engine::Node* node)
{
  int deepest = 0;
  for (engine::Node* child : node->readChildren())
  {
    deepest = std::max(deepest, 1 + treeDepth(child));
  }
  return deepest;
}

// Adds the step that the two widget document tests share. The JSON layout test loads and measures
// its trees without it.
class LegacyCorruptionTest : public editortest::EditorFixture
{
protected:
  // Plays what was read: every animation of the file applied at a few times, started and stopped.
  static void exercise(engine::ui::Widget* root, const std::string& fileName)
  {
    // A null root means that the document was refused, which is a valid outcome. The animations
    // are looked up all the same, since they are kept by file name and not reached through the
    // root.
    if (root != nullptr)
    {
      ASSERT_LE(treeDepth(root), editor::WidgetPropertiesReader0300::maxWidgetDepth);
    }
    const auto* animations = editor::ActionManagerEx::singleton()->readActionsOf(fileName);
    if (animations == nullptr)
    {
      return;
    }
    for (editor::ActionObject* animation : *animations)
    {
      for (editor::ActionNode* track : animation->readTracks())
      {
        // In the undamaged document frames 0 and 10 lie at 0 and 1 s. The times thus fall before
        // the first frame, on it, between the two, after the last, and far beyond.
        for (float t : {-1.0f, 0.0f, 0.55f, 2.0f, 1e9f})
        {
          track->updateToTime(t);
        }
        // Stopped at once, so that no animation of this document is left playing when the next one
        // is built.
        track->startPlaying();
        track->stopPlaying();
      }
    }
  }
};

// A legacy widget document with every group of animation frames.
const char* const legacyValid =
    "{\"textures\":[\"nothere.plist\"],\"designWidth\":480,\"designHeight\":320,\"widgetTree\":{"
    "\"classname\":"
    "\"Panel\",\"options\":{\"width\":0},\"children\":[{\"classname\":\"Widget\",\"options\":{\"ignoreSize\":"
    "false,"
    "\"width\":40,\"height\":20,\"actiontag\":3},\"children\":[{\"classname\":\"TextButton\",\"options\":{"
    "\"name\":\"b\",\"actiontag\":5,\"positionType\":1,\"positionPercentX\":0.5}}]},{\"classname\":"
    "\"PageView\","
    "\"options\":{},\"children\":[{\"classname\":\"Panel\",\"options\":{}}]},{\"classname\":\"ListView\","
    "\"options\":{},\"children\":[{\"classname\":\"Label\",\"options\":{\"text\":\"x\"}}]}]},"
    "\"animation\":{\"actionlist\":[{\"name\":\"a\",\"loop\":true,\"unittime\":0.1,\"actionnodelist\":["
    "{\"ActionTag\":5,\"actionframelist\":[{\"frameid\":0,\"tweenType\":-1,\"tweenParameter\":[0.1,0.2,0.3,1]"
    ","
    "\"positionx\":1,\"positiony\":2,\"scalex\":1,\"scaley\":2,\"rotation\":350,\"opacity\":9,\"colorg\":2,"
    "\"colorb\":3,\"colorr\":1},{\"frameid\":10,\"tweenType\":22,\"positionx\":5,\"positiony\":6,"
    "\"rotation\":10}]},"
    "{\"ActionTag\":3,\"actionframelist\":[{\"frameid\":4,\"opacity\":100}]}]}]}}";

TEST_F(LegacyCorruptionTest, DamagedLegacyWidgetDocumentsAreRefusedOrBuildWithinTheirLimits)
{
  int count = 0;
  for (const std::string& text : damagedTexts(legacyValid, 1500, 0x1e9acu))
  {
    rapidjson::Document document;
    // The iterative parser keeps its state on the heap instead of recursing. Three edits can open
    // up to 1200 brackets, and a recursive parse would take call stack for each.
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (document.HasParseError())
    {
      // Every proper prefix ends here, because the outer object closes only with the last
      // character. The widget reader therefore sees mutated texts alone.
      continue;
    }
    exercise(editor::WidgetPropertiesReader0300::make()->buildDocument(document, "", "damaged.json"),
             "damaged.json");
    // Drains the pool now and then, so that the trees of some thousand documents do not pile up
    // until the test ends.
    if (++count % 64 == 0)
    {
      pool->drain();
    }
  }
}

TEST_F(LegacyCorruptionTest, DamagedBinaryWidgetDocumentsAreRefusedOrBuildWithinTheirLimits)
{
  const std::string valid = armatureformtest::BinaryFromJson::bytes(legacyValid);
  ASSERT_FALSE(valid.empty());
  // Only its random numbers are used here; its edits are meant for text.
  TextMutator mutator(0xb1a7u);
  std::vector<std::string> inputs;
  for (std::size_t length = 0; length < valid.size(); length += 1)
  {
    inputs.push_back(valid.substr(0, length));
  }
  for (int i = 0; i < 1500; ++i)
  {
    // Bytes rather than text: flips and words of 0, -1 and the maximum.
    std::string damaged = valid;
    const int edits = 1 + static_cast<int>(mutator.next() % 3);
    for (int e = 0; e < edits; ++e)
    {
      const std::size_t at = mutator.next() % damaged.size();
      const std::uint32_t choice = mutator.next() % 4;
      // Choices 0, 1 and 2 give zero, all bits set (-1 when read as signed) and the largest signed
      // value. Choice 3 flips a single bit instead and leaves the word unused.
      const std::uint32_t word = choice == 0 ? 0u : (choice == 1 ? 0xFFFFFFFFu : 0x7FFFFFFFu);
      if (choice == 3)
      {
        damaged[at] = static_cast<char>(damaged[at] ^ (1u << (mutator.next() % 8)));
        continue;
      }
      // Writes the word low byte first at any offset, aligned or not: 0x7FFFFFFF becomes FF FF FF
      // 7F. Bytes past the end are dropped, so the length stays the same and only the prefixes
      // test short input.
      for (std::size_t b = 0; b < 4 && at + b < damaged.size(); ++b)
      {
        damaged[at + b] = static_cast<char>(word >> (8 * b));
      }
    }
    inputs.push_back(damaged);
  }
  int count = 0;
  for (const std::string& bytes : inputs)
  {
    editor::BinaryJsonDocument document;
    // Unlike the text form there is no parser in front of the reader, so prepare() is what turns
    // away broken input, and only what it accepts is built.
    if (!document.prepare(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
    {
      continue;
    }
    exercise(editor::WidgetPropertiesReader0300::make()->buildBinaryDocument(document, document.root(),
                                                                             "damaged.csb"),
             "damaged.csb");
    if (++count % 64 == 0)
    {
      pool->drain();
    }
  }
}

TEST_F(LegacyCorruptionTest, DamagedJsonLayoutsAreRefusedOrLoadWithinTheirLimits)
{
  // Supplies the sheet and the frame "dot.png" that the valid layout names, so that its sprite has
  // an image to find.
  writeSheet("ui/bits", {{"dot.png", 0, 0, 4, 4}});
  // This file names itself as its own sub-graph, so loading ends only because the loader limits
  // how deeply files may nest.
  writeBytes("ui/inner.json",
             "{\"nodeTree\":{\"classname\":\"Node\",\"options\":{\"tag\":4},\"children\":[{\"classname\":"
             "\"SubGraph\",\"options\":{\"fileName\":\"ui/inner.json\"}}]}}");
  const std::string valid =
      "{\"engineVersion\":\"2.1\",\"textures\":[\"bits.plist\"],\"texturesPng\":[\"bits.png\"],"
      "\"nodeTree\":{\"classname\":\"Node\",\"options\":{\"x\":3,\"y\":4,\"scaleX\":2,\"opacity\":120,"
      "\"colorR\":9,\"tag\":1,\"actionTag\":2,\"visible\":true,\"components\":[{\"componentType\":"
      "\"ComAudio\","
      "\"componentName\":\"a\",\"comAudioFilePath\":\"x.wav\"}]},\"children\":["
      "{\"classname\":\"Sprite\",\"options\":{\"fileName\":\"dot.png\",\"flipX\":true}},"
      "{\"classname\":\"SubGraph\",\"options\":{\"fileName\":\"ui/inner.json\"}},"
      "{\"classname\":\"Widget\",\"options\":{\"classname\":\"Widget\",\"width\":100,\"height\":40},"
      "\"children\":["
      "{\"classname\":\"Button\",\"options\":{\"classname\":\"Button\",\"x\":10,\"y\":10,\"positionType\":1,"
      "\"positionPercentX\":0.5,\"skewX\":3,\"actionTag\":7}}]},"
      "{\"classname\":\"ListView\",\"options\":{\"classname\":\"ListView\",\"width\":50,\"height\":50},"
      "\"children\":[{\"classname\":\"Label\",\"options\":{\"classname\":\"Label\",\"text\":\"hi\"}}]},"
      "{\"classname\":\"PageView\",\"options\":{\"classname\":\"PageView\"},\"children\":[{\"classname\":"
      "\"Panel\",\"options\":{\"classname\":\"Panel\"}}]}]}}";
  engine::LayoutLoader* loader = engine::LayoutLoader::singleton();
  // Checked first, because if the valid layout were refused as well, the damaged ones would prove
  // nothing.
  ASSERT_NE(loader->makeNodeFromJsonText(valid), nullptr) << "the valid document loads";
  int count = 0;
  for (const std::string& text : damagedTexts(valid, 2000, 0x5eed1u))
  {
    if (engine::Node* root = loader->makeNodeFromJsonText(text))
    {
      // Nested files add their own levels below a sub-graph node.
      ASSERT_LE(treeDepth(root),
                (engine::LayoutLoader::maxNestedFiles + 1) * editor::LayoutSourceConverter::maxNodeDepth);
    }
    // Counts every text, refused or not, whereas the widget document tests count only those that
    // reach the reader.
    if (++count % 128 == 0)
    {
      pool->drain();
    }
  }
}

} // namespace legacycorruption
