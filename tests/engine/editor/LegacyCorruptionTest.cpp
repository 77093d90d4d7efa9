// JSON layouts and the older widget documents come from mods: cut at every length and mutated by a
// seeded generator (bit flips, numbers set to 0, -1 and extremes, nesting deepened), each must be
// refused or read into a tree within its limits, never crash, hang or allocate without bound.
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace legacycorruption
{

class TextMutator
{
public:
  explicit TextMutator(std::uint32_t seed) : state(seed) {}

  std::uint32_t next()
  {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }

  std::string mutate(const std::string& input)
  {
    std::string out = input;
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
        out.erase(at, 1 + next() % 8);
        break;
      default:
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
    static const char* const values[] = {"0", "-1", "2147483647", "-2147483648", "1e300", "-1e300",
                                         "4294967295", "99999999999999999999"};
    const std::size_t start = text.find_first_of("-0123456789", at);
    if (start == std::string::npos)
    {
      return;
    }
    const std::size_t end = text.find_first_not_of("-+.eE0123456789", start);
    text.replace(start, (end == std::string::npos ? text.size() : end) - start, values[next() % 8]);
  }

  std::uint32_t state;
};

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

int treeDepth(engine::Node* node)
{
  int deepest = 0;
  for (engine::Node* child : node->readChildren())
  {
    deepest = std::max(deepest, 1 + treeDepth(child));
  }
  return deepest;
}

class LegacyCorruptionTest : public editortest::EditorFixture
{
};

TEST_F(LegacyCorruptionTest, DamagedJsonLayoutsAreRefusedOrLoadWithinTheirLimits)
{
  writeSheet("ui/bits", {{"dot.png", 0, 0, 4, 4}});
  writeBytes("ui/inner.json",
             "{\"nodeTree\":{\"classname\":\"Node\",\"options\":{\"tag\":4},\"children\":[{\"classname\":"
             "\"SubGraph\",\"options\":{\"fileName\":\"ui/inner.json\"}}]}}");
  const std::string valid =
      "{\"engineVersion\":\"2.1\",\"textures\":[\"bits.plist\"],\"texturesPng\":[\"bits.png\"],"
      "\"nodeTree\":{\"classname\":\"Node\",\"options\":{\"x\":3,\"y\":4,\"scaleX\":2,\"opacity\":120,"
      "\"colorR\":9,\"tag\":1,\"actionTag\":2,\"visible\":true,\"components\":[{\"componentType\":\"ComAudio\","
      "\"componentName\":\"a\",\"comAudioFilePath\":\"x.wav\"}]},\"children\":["
      "{\"classname\":\"Sprite\",\"options\":{\"fileName\":\"dot.png\",\"flipX\":true}},"
      "{\"classname\":\"SubGraph\",\"options\":{\"fileName\":\"ui/inner.json\"}},"
      "{\"classname\":\"Widget\",\"options\":{\"classname\":\"Widget\",\"width\":100,\"height\":40},\"children\":["
      "{\"classname\":\"Button\",\"options\":{\"classname\":\"Button\",\"x\":10,\"y\":10,\"positionType\":1,"
      "\"positionPercentX\":0.5,\"skewX\":3,\"actionTag\":7}}]},"
      "{\"classname\":\"ListView\",\"options\":{\"classname\":\"ListView\",\"width\":50,\"height\":50},"
      "\"children\":[{\"classname\":\"Label\",\"options\":{\"classname\":\"Label\",\"text\":\"hi\"}}]},"
      "{\"classname\":\"PageView\",\"options\":{\"classname\":\"PageView\"},\"children\":[{\"classname\":"
      "\"Panel\",\"options\":{\"classname\":\"Panel\"}}]}]}}";
  engine::LayoutLoader* loader = engine::LayoutLoader::singleton();
  ASSERT_NE(loader->makeNodeFromJsonText(valid), nullptr) << "the valid document loads";
  int count = 0;
  for (const std::string& text : damagedTexts(valid, 2000, 0x5eed1u))
  {
    if (engine::Node* root = loader->makeNodeFromJsonText(text))
    {
      // Nested files add their own levels below a sub-graph node.
      ASSERT_LE(treeDepth(root), (engine::LayoutLoader::maxNestedFiles + 1) *
                                     editor::LayoutSourceConverter::maxNodeDepth);
    }
    if (++count % 128 == 0)
    {
      pool->drain();
    }
  }
}

} // namespace legacycorruption
