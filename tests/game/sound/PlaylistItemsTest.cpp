// Playlist items: the "items" strings in order, malformed documents read as empty or partial lists,
// items out of range as the empty string, and cut or mutated playlist texts read without harm.
#include "game/sound/PlaylistItems.h"

#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <random>
#include <string>

namespace sound
{
namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The parse check does not end the test: a text that fails to parse is reported, and the document
// is still handed to the reader.
Playlist read(const std::string& text)
{
  rapidjson::Document document;
  document.Parse(text.c_str(), text.size());
  EXPECT_FALSE(document.HasParseError()) << text;
  return readPlaylistItems(document);
}

TEST(PlaylistItems, ReadsTheItemStringsInOrder)
{
  // "march" stands twice to show that duplicates keep their places, and "loop" that other members
  // are ignored.
  const Playlist playlist = read(R"({"items": ["march", "drums", "march", "finale"], "loop": true})");
  EXPECT_THAT(playlist, ElementsAre("march", "drums", "march", "finale"));
  EXPECT_EQ(playlistSize(playlist), 4u);
  EXPECT_EQ(playlistItem(playlist, 0), "march");
  EXPECT_EQ(playlistItem(playlist, 3), "finale");
}

TEST(PlaylistItems, AnIndexOutsideThePlaylistGivesTheEmptyString)
{
  const Playlist five = read(R"({"items": ["a", "b", "c", "d", "e"]})");
  EXPECT_EQ(playlistItem(five, 4), "e");
  // With five items the last index is 4, so 5 is the first one past the end; a negative index is
  // answered the same way.
  EXPECT_EQ(playlistItem(five, 5), "");
  EXPECT_EQ(playlistItem(five, -1), "");
  EXPECT_EQ(playlistItem(Playlist{}, 0), "");
}

TEST(PlaylistItems, MalformedDocumentsGiveWhatStringsThereAre)
{
  struct Case
  {
    const char* text;
    std::vector<std::string> items;
    // One warning for each array entry that is no string; a document of the wrong shape gives an
    // empty list without any.
    std::size_t warnings;
  };
  const Case cases[] = {
      {R"({})", {}, 0},
      {R"({"items": "march"})", {}, 0},
      {R"({"items": {"0": "march"}})", {}, 0},
      {R"(["march"])", {}, 0},
      {R"("march")", {}, 0},
      {R"({"items": []})", {}, 0},
      {R"({"items": ["march", 3, null, ["x"], "finale"]})", {"march", "finale"}, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    testsupport::LogLines log;
    EXPECT_EQ(read(c.text), c.items);
    EXPECT_EQ(log.warnings().size(), c.warnings);
  }
}

TEST(PlaylistItems, CutAndMutatedTextsReadWithoutHarm)
{
  const std::string valid = R"({"items": ["march", "drums", "finale"], "name": "battle"})";
  std::vector<std::string> inputs;
  // From the empty text to the whole one; every cut short of the full length lacks the closing
  // brace and fails to parse.
  for (std::size_t n = 0; n <= valid.size(); ++n)
  {
    inputs.push_back(valid.substr(0, n));
  }
  // The fixed seed, used with plain remainders, gives the same texts on every run, so a failure
  // can be repeated.
  std::mt19937 random(49);
  for (int i = 0; i < 2000; ++i)
  {
    std::string text = valid;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e)
    {
      // At most four characters are erased from a far longer text, so its size is never zero here.
      const std::size_t at = random() % text.size();
      switch (random() % 3)
      {
      case 0:
        text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8)));
        break;
      case 1:
        text.insert(at, 1, "[]{}\",:0"[random() % 8]);
        break;
      default:
        text.erase(at, 1);
        break;
      }
    }
    inputs.push_back(text);
  }
  testsupport::LogLines log;
  for (const std::string& text : inputs)
  {
    rapidjson::Document document;
    // The size is passed because a flipped bit can turn a space into a zero character, which would
    // otherwise end the text early.
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError())
    {
      continue;
    }
    const Playlist playlist = readPlaylistItems(document);
    const auto items = document.IsObject() ? document.FindMember("items") : document.MemberEnd();
    const std::size_t most = document.IsObject() && items != document.MemberEnd() && items->value.IsArray()
                                 ? items->value.Size()
                                 : 0;
    // An upper bound only, since an edit may leave entries that are no strings, and those are
    // dropped.
    EXPECT_LE(playlist.size(), most) << text;
    EXPECT_EQ(playlistItem(playlist, static_cast<int64_t>(playlist.size())), "");
  }
}

} // namespace
} // namespace sound
