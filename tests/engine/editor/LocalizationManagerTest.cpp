// The localisation table: keys show as themselves until a table gives their text; a later entry of a
// key wins; empty keys are skipped; a failed load leaves the table empty.
#include "engine/editor/LocalizationManager.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include "engine/editor/LocalizationTable_generated.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Packs small localisation tables in memory, writes them out as files through the fixture and
// loads them with a manager, then judges each load by what lookUpText returns. A failed load also
// clears what an earlier one brought in, so a key that comes back as itself shows that the table
// is empty. The first test works on the manager that currentLocalizationManager hands out, the
// second on one of its own.
std::string tableBytes(const std::vector<std::pair<std::string, std::string>>& entries)
{
  flatbuffers::FlatBufferBuilder builder;
  std::vector<flatbuffers::Offset<editor::LocalizationEntry>> offsets;
  for (const auto& [key, text] : entries)
  {
    // Both strings are finished before their entry starts, because FlatBuffers cannot build one
    // object while another is open.
    auto k = builder.CreateString(key);
    auto t = builder.CreateString(text);
    offsets.push_back(editor::CreateLocalizationEntry(builder, k, t));
  }
  auto list = builder.CreateVector(offsets);
  builder.Finish(editor::CreateLocalizationTable(builder, list));
  // The bytes are copied because the builder frees its buffer on return; the explicit size keeps
  // the zero bytes inside them.
  return std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize());
}

class LocalizationManagerTest : public editortest::EditorFixture
{
};

TEST_F(LocalizationManagerTest, KeysShowAsThemselvesUntilATableGivesTheirText)
{
  editor::ILocalizationManager* manager = editor::currentLocalizationManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(editor::currentLocalizationManager(), manager);
  EXPECT_EQ(manager->lookUpText("title"), "title");

  writeBytes("texts.bin",
             tableBytes({{"a", "x"}, {"a", "y"}, {"", "lost"}, {"blank", ""}, {"title", "Battle"}}));
  ASSERT_TRUE(manager->loadTable("texts.bin"));
  EXPECT_EQ(manager->lookUpText("a"), "y");
  // An entry with empty text counts as found, so the result is the empty text and not the key.
  EXPECT_EQ(manager->lookUpText("blank"), "");
  EXPECT_EQ(manager->lookUpText(""), "");
  EXPECT_EQ(manager->lookUpText("title"), "Battle");
  EXPECT_EQ(manager->lookUpText("other"), "other");

  EXPECT_FALSE(manager->loadTable("missing.bin"));
  EXPECT_EQ(manager->lookUpText("title"), "title");
}

TEST_F(LocalizationManagerTest, TablesWithoutEntriesOrMalformedAreRefused)
{
  editor::BinLocalizationManager manager;
  writeBytes("good.bin", tableBytes({{"k", "v"}}));
  writeBytes("empty.bin", tableBytes({}));
  std::string cut = tableBytes({{"k", "v"}});
  // FlatBuffers fills its buffer from the end backwards, so the cut takes bytes of the first
  // string written, the key, while the root offset at the front stays.
  cut.resize(cut.size() - 6);
  writeBytes("cut.bin", cut);
  writeBytes("text.bin", "not a table at all");

  for (const char* file : {"empty.bin", "cut.bin", "text.bin"})
  {
    SCOPED_TRACE(file);
    // Loading the good table again in each round gives the refused file something to clear.
    ASSERT_TRUE(manager.loadTable("good.bin"));
    std::string log = testsupport::capturedLog([&] { EXPECT_FALSE(manager.loadTable(file)); });
    EXPECT_EQ(manager.lookUpText("k"), "k");
    if (std::string(file) != "empty.bin")
    {
      EXPECT_NE(log.find("is not a valid localisation table; refused"), std::string::npos) << log;
    }
  }
}

} // namespace
