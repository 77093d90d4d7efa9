/*
 * Writes small bundles of scenario, blueprint and weapon files into a temporary folder and
 * compares the path and hash lists made from them with lists worked out by hand. The fixture keeps
 * the text of what it writes, so an expected hash comes from the same bytes that went to disk. One
 * group of tests follows names from a state file to blueprints, weapons and other data; a second
 * builds packed versions files byte by byte and reads them back. The last test brings both
 * together by comparing a list gathered locally with one loaded from a versions file. Files have
 * to be written before the list is constructed.
 */
#include "game/state/ContentHash.h"

#include "engine/foundation/BlockCompression.h"
#include "game/utils/VersionNumber.h"
#include "tests/game/utils/JsonTestSupport.h"

#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>
#include <xxhash.h>

namespace
{

using state::ContentHash;
using z2d::utils::testing::LogCapture;
using z2d::utils::testing::ScopedEnv;
using z2d::utils::testing::TempFolder;

// The seed 0 is part of the expected value: another seed would give other hashes for the same
// bytes.
uint64_t hashOf(const std::string& bytes)
{
  return XXH64(bytes.data(), bytes.size(), 0);
}

// Keeps the order of the entries, so comparing the result with a vector checks path, hash, order
// and the absence of repeats at once.
std::vector<std::pair<std::string, uint64_t>> listOf(const ContentHash& list)
{
  std::vector<std::pair<std::string, uint64_t>> entries;
  for (const state::ContentHashEntry& entry : list.entries())
  {
    entries.emplace_back(entry.path, entry.hash);
  }
  return entries;
}

// A bundle of its own: the files written into it are the only ones a list can reach.
class ContentHashTest : public ::testing::Test
{
protected:
  // The text is remembered under the same relative path it is written to; writing a path again
  // replaces both the file and the remembered text.
  void write(const std::string& path, const std::string& content)
  {
    testsupport::writeFile(folder.path(path), content);
    written[path] = content;
  }
  // A path that was not written through write() gets an empty text from the map, and so the hash
  // of no bytes.
  std::pair<std::string, uint64_t> entry(const std::string& path) { return {path, hashOf(written[path])}; }

  TempFolder folder{"bundle"};
  // Declared after the folder because its value is the folder's path, which must exist by then.
  ScopedEnv bundle{"BUNDLE_DIR", folder.path("")};
  std::map<std::string, std::string> written;
};

TEST_F(ContentHashTest, ListsEveryFileTheStateReachesOnceInByteOrder)
{
  // The number among the entities and the two objects without a blueprint add nothing. "nowhere"
  // has no file in either blueprint folder and gets no entry, unlike a missing weapon or script,
  // which is listed with the hash of no bytes.
  write("data/scenarios/s/state.json", R"({"script": "triggers.txt", "world": "map.json",
      "entities": [1, {"blueprint": "leader"}, {"blueprint": "gun"}, {"blueprint": "nowhere"}, {"pos": {}}],
      "spawnable": {"reinforcement": {"blueprint": "guard"}, "bare": {"pos": {}}}})");
  // The file opens with a UTF-8 byte order mark, which must not stop "church" from being found.
  // The empty spec and the bare 3 give no entry.
  write("data/scenarios/s/map.json",
        "\xEF\xBB\xBF{\"staticitems\": [{\"spec\": \"church\"}, {\"spec\": \"\"}, 3]}");
  // Leads on in four ways: a weapon, a behaviour tree and two children. "gun" is also named by the
  // state itself, yet it may appear once only.
  write("data/blueprints/leader.json", R"({"components": {"cw": {"w": "sabre"}, "bt": {"t": "lead"}},
      "children": {"0": "gun", "1": "escort"}})");
  // With "w" empty, the weapons come from the "l" list, so both shell and canister are expected.
  write("data/blueprints/gun.json",
        R"({"components": {"rw": {"w": "", "l": [{"w": "shell"}, {"w": "canister"}]}}})");
  // Here "w" has a name, so the "l" list is passed over and "ignored" must not turn up. The "b" of
  // "ma" names another blueprint, which lies in the variants folder.
  write("data/blueprints/escort.json", R"({"components": {"rw": {"w": "carbine", "l": [{"w": "ignored"}]},
      "ma": {"b": "escort-dismounted"}}})");
  write("data/blueprints/variants/escort-dismounted.json", R"({"components": {}})");
  write("data/blueprints/variants/guard.json", R"({"components": {"rw": {"w": "musket"}}})");
  write("data/weapons/musket.json", "{}");
  write("data/weapons/shell.json", "{}");

  const ContentHash list("data/scenarios/s/state.json");
  // Stands for a file that is named but does not exist: such an entry keeps its place in the list
  // with the hash of no bytes.
  const uint64_t none = hashOf("");
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      entry("data/blueprints/escort.json"),
      entry("data/blueprints/gun.json"),
      entry("data/blueprints/leader.json"),
      entry("data/blueprints/variants/escort-dismounted.json"),
      entry("data/blueprints/variants/guard.json"),
      {"data/behaviours/lead.json", none},
      entry("data/scenarios/s/map.json"),
      entry("data/scenarios/s/state.json"),
      {"data/scenarios/s/triggers.txt", none},
      {"data/static-item-specs/church.json", none},
      {"data/weapons/canister.json", none},
      {"data/weapons/carbine.json", none},
      entry("data/weapons/musket.json"),
      {"data/weapons/sabre.json", none},
      entry("data/weapons/shell.json"),
  };
  // Sorted by bytes: "data/blueprints/e..." < "data/blueprints/v..." and "data/be..." < "data/bl...".
  auto sorted = expected;
  // Only the expectation is sorted. The list under test is compared as it comes, so an unsorted
  // one fails.
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(listOf(list), sorted);
}

TEST_F(ContentHashTest, StateThatDoesNotParseListsItselfAlone)
{
  // The world is named before the text breaks off and map.json exists, so its absence from the
  // list shows that names from a state that fails to parse are dropped.
  write("data/scenarios/s/state.json", R"({"world": "map.json", )");
  write("data/scenarios/s/map.json", "{}");
  LogCapture log;
  const ContentHash list("data/scenarios/s/state.json");
  EXPECT_EQ(listOf(list), (std::vector{entry("data/scenarios/s/state.json")}));
}

TEST_F(ContentHashTest, BrokenBlueprintIsHashedButNotFollowed)
{
  write("data/scenarios/s/state.json", R"({"entities": [{"blueprint": "broken"}]})");
  // One closing brace is short, after "sabre" has been read in full. A missing weapon would still
  // be listed, so the absence of sabre.json shows that the names of a broken blueprint are
  // discarded.
  write("data/blueprints/broken.json", R"({"components": {"cw": {"w": "sabre"}})");
  LogCapture log;
  const ContentHash list("data/scenarios/s/state.json");
  EXPECT_EQ(listOf(list),
            (std::vector{entry("data/blueprints/broken.json"), entry("data/scenarios/s/state.json")}));
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"ContentHash: Error parsing 'data/blueprints/broken.json'"}));
}

// A blueprint or state nested past the readers' limit is hashed but not followed, said with its
// depth; one at the limit is followed as usual.
TEST_F(ContentHashTest, AFileNestedPastTheLimitIsHashedButNotFollowed)
{
  write("data/scenarios/s/state.json",
        R"({"entities": [{"blueprint": "deep"}, {"blueprint": "deepest"}], "x": )" +
            testsupport::nestedArrays(253) + "}");
  write("data/blueprints/deep.json", R"({"components": {"cw": )" + testsupport::nestedObjects(300000) + "}}");
  // The outer object and the 255 arrays make 256 levels, just within the limit, so the child
  // "base" is still reached. It is named before the deep part, but the file has to parse to its
  // end for the name to count.
  write("data/blueprints/deepest.json",
        R"({"children": {"0": "base"}, "x": )" + testsupport::nestedArrays(255) + "}");
  write("data/blueprints/base.json", "{}");
  LogCapture log;
  const ContentHash list("data/scenarios/s/state.json");
  EXPECT_EQ(listOf(list),
            (std::vector{entry("data/blueprints/base.json"), entry("data/blueprints/deep.json"),
                         entry("data/blueprints/deepest.json"), entry("data/scenarios/s/state.json")}));
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{"ContentHash: 'data/blueprints/deep.json' nests deeper than "
                                      "256 levels; it is not hashed"}));

  // The same rule for the state itself: it is left as the single entry, with its own hash.
  write("data/scenarios/t/state.json", testsupport::nestedArrays(300000));
  log.clear();
  const ContentHash deepState("data/scenarios/t/state.json");
  EXPECT_EQ(listOf(deepState), (std::vector{entry("data/scenarios/t/state.json")}));
}

// States come from other players: a name must not lead the list out of its folder.
TEST_F(ContentHashTest, NamesThatLeaveTheirFolderAreNotListed)
{
  write("data/scenarios/s/state.json", R"({"world": "../../../secret.json", "script": "/etc/passwd",
      "entities": [{"blueprint": "../weapons/musket"}, {"blueprint": "ok"}]})");
  write("data/secret.json", "{}");
  // This file exists, so "../weapons/musket" is left out because of its form and not because
  // nothing is there.
  write("data/weapons/musket.json", "{}");
  write("data/blueprints/ok.json", R"({"components": {"cw": {"w": "../../secret"}, "bt": {"t": "a/b"}}})");
  LogCapture log;
  const ContentHash list("data/scenarios/s/state.json");
  EXPECT_EQ(listOf(list),
            (std::vector{entry("data/blueprints/ok.json"), entry("data/scenarios/s/state.json")}));
  // One warning for each refused name: the world, the script, the blueprint "../weapons/musket",
  // the weapon "../../secret" and the tree "a/b". The last one shows that a name with a folder
  // below is refused there too.
  EXPECT_EQ(log.count(LOG_LEVEL_WARNING), 5u);
}

TEST_F(ContentHashTest, FilesHashInPiecesAndSpecialFilesHashAsEmpty)
{
  // Larger than one read piece, so the pieces must chain to the one-shot hash.
  std::string big(200000, 'x');
  // The bytes repeat with a period of 251, a prime, so pieces of a power-of-two size each start at
  // another point of the pattern, and a piece lost or taken twice changes the hash.
  for (size_t i = 0; i < big.size(); ++i)
  {
    big[i] = static_cast<char>(i * 7919 % 251);
  }
  write("big.bin", big);
  EXPECT_EQ(ContentHash::hashFile(folder.path("big.bin")), hashOf(big));
  EXPECT_EQ(ContentHash::hashFile(folder.path("missing.bin")), hashOf(""));
  // A device that never ends and a folder.
  EXPECT_EQ(ContentHash::hashFile("/dev/zero"), hashOf(""));
  EXPECT_EQ(ContentHash::hashFile(folder.path("")), hashOf(""));
  const std::string fifo = folder.path("pipe");
  // Asserted because a pipe that was not made would hash as empty like any missing file, and the
  // check below would pass without testing a pipe.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for reading would block without a writer; it is refused before that.
  EXPECT_EQ(ContentHash::hashFile(fifo), hashOf(""));
}

// A versions file: text length, compressed length, the zlib text, then one hash per line.
std::string versionsFile(const std::string& text, const std::vector<uint64_t>& hashes,
                         int32_t lengthOverride = -1)
{
  // A negative lengthOverride writes the true text length; 0 is a usable override, which is why
  // the test below is for >= 0. The buffer is made for the worst case and cut to the packed size
  // afterwards.
  std::vector<unsigned char> packed(
      static_cast<size_t>(engine::engineutil::compressedSizeLimit(static_cast<int32_t>(text.size()))));
  const int32_t size = engine::engineutil::compressBlock(reinterpret_cast<const unsigned char*>(text.data()),
                                                         static_cast<int32_t>(text.size()), packed.data(),
                                                         static_cast<int32_t>(packed.size()));
  std::string bytes;
  auto put = [&bytes](uint64_t value, int count)
  {
    // Lowest byte first: the hash 11 written with count 8 becomes 0B followed by seven zero bytes.
    for (int i = 0; i < count; ++i)
    {
      bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
    }
  };
  put(lengthOverride >= 0 ? static_cast<uint32_t>(lengthOverride) : text.size(), 4);
  put(static_cast<uint32_t>(size), 4);
  bytes.append(reinterpret_cast<const char*>(packed.data()), static_cast<size_t>(size));
  for (uint64_t hash : hashes)
  {
    put(hash, 8);
  }
  return bytes;
}

TEST_F(ContentHashTest, VersionsFilePairsLinesWithHashesUpToTheHashCount)
{
  // Three lines but two hashes: the third line has no partner and is dropped, and the list still
  // does not count as damaged.
  const std::string bytes = versionsFile("scenarios/s/state.json\nmap.json\nblueprints/a.json\n", {11, 22});
  write("v.bin", bytes);
  const auto list = ContentHash::loadVersionFile(folder.path("v.bin"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(listOf(*list), (std::vector<std::pair<std::string, uint64_t>>{{"scenarios/s/state.json", 11},
                                                                          {"map.json", 22}}));
  EXPECT_TRUE(list->hasFileHash());
  // The hash covers the whole versions file as stored, lengths and packed text included, not the
  // unpacked text.
  EXPECT_EQ(list->fileHash(), hashOf(bytes));
  EXPECT_FALSE(list->isDamaged());
}

TEST_F(ContentHashTest, VersionsFileOfTheVersionIsFoundInTheLibraryFolder)
{
  z2d::utils::testing::SharedFiles files;
  // The writable path has to be set before loading, since the versions folder is looked for in the
  // Library folder beside this Documents folder.
  files->assignWritablePath(folder.path("home/Documents/"));
  write("home/Library/versions/v1.2.3.bin", versionsFile("a/b.json\nc.json", {5, 6}));
  const auto list = ContentHash::loadVersion(z2d::utils::VersionNumber(1, 2, 3));
  ASSERT_NE(list, nullptr);
  // The last line has no "\n" and is left out.
  EXPECT_EQ(listOf(*list), (std::vector<std::pair<std::string, uint64_t>>{{"a/b.json", 5}}));
  // A version without a file gives null, not an empty list.
  EXPECT_EQ(ContentHash::loadVersion(z2d::utils::VersionNumber(1, 2, 4)), nullptr);
}

// A file that does not read as a list gives an empty list that says so, so that no comparison with it
// is taken for one with the version's files.
TEST_F(ContentHashTest, DamagedVersionsFilesGiveEmptyListsMarkedDamaged)
{
  const std::string good = versionsFile("a/b.json\n", {1});
  std::string badInflate = good;
  // The first 8 bytes are the two lengths, so offset 10 is the third byte of the packed text, just
  // behind the two-byte zlib header.
  badInflate[10] = static_cast<char>(badInflate[10] ^ 0x55);
  // The valid text is 9 bytes long, so a stated length of 5 disagrees with what unpacks. Cutting
  // the last 8 bytes removes the one hash. The web page's first four bytes, "<htm", read as a
  // length of 1836345404. Where warning is null, the log must stay empty; fileHash tells whether
  // the list still carries a hash of the file, which the bare eight bytes do not.
  struct Case
  {
    const char* what;
    std::string bytes;
    bool fileHash;
    const char* warning;
  } cases[] = {
      {"eight bytes", std::string(8, '\1'), false, nullptr},
      {"text length 0", versionsFile("a/b.json\n", {1}, 0), true, nullptr},
      {"text length too large", versionsFile("a/b.json\n", {1}, 0x100000), true, nullptr},
      {"no room for hashes", good.substr(0, good.size() - 8), true, nullptr},
      {"text length differs from the inflated text", versionsFile("a/b.json\n", {1}, 5), true,
       "Failed to uncompress hashes"},
      {"damaged stream", badInflate, true, "Failed to uncompress hashes"},
      {"a page instead of a list", "<html>Bad gateway</html>", true, nullptr},
      {"lines without an end", versionsFile("a/b.json", {1}), true, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    write("v.bin", c.bytes);
    LogCapture log;
    const auto list = ContentHash::loadVersionFile(folder.path("v.bin"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->entries().empty());
    EXPECT_TRUE(list->isDamaged());
    EXPECT_EQ(list->hasFileHash(), c.fileHash);
    EXPECT_EQ(log.warnings(),
              c.warning != nullptr ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
  }
  write("empty.bin", "");
  // A file of no bytes is treated like a missing one: null, not a list marked damaged.
  EXPECT_EQ(ContentHash::loadVersionFile(folder.path("empty.bin")), nullptr);
}

TEST_F(ContentHashTest, ComparisonNamesDifferingAndExtraFilesOnly)
{
  write("data/scenarios/s/state.json",
        R"({"world": "map.json", "entities": [{"blueprint": "a"}, {"blueprint": "b"}]})");
  write("data/scenarios/s/map.json", "{}");
  write("data/blueprints/a.json", "{}");
  write("data/blueprints/b.json", R"({"components": {}})");
  const ContentHash local("data/scenarios/s/state.json");

  // Goes through a real versions file instead of building a list directly, so the comparison sees
  // paths as they are after loading: without the leading "data/" and partly as bare names.
  const auto published = [&](const std::string& text, std::vector<uint64_t> hashes)
  {
    write("v.bin", versionsFile(text, hashes));
    return ContentHash::loadVersionFile(folder.path("v.bin"));
  };
  const uint64_t a = hashOf(written["data/blueprints/a.json"]);
  const uint64_t b = hashOf(written["data/blueprints/b.json"]);
  const uint64_t map = hashOf(written["data/scenarios/s/map.json"]);
  const uint64_t stateHash = hashOf(written["data/scenarios/s/state.json"]);

  // In "equal", "b.json" follows "blueprints/a.json" and so means data/blueprints/b.json, and
  // "state.json" means data/scenarios/s/state.json. A differing file is reported as the published
  // list spells it, an extra one with its full local path. c.json with hash 9 has no local file
  // and is not reported.
  struct Case
  {
    const char* what;
    std::string text;
    std::vector<uint64_t> hashes;
    std::vector<std::string> differences;
  } cases[] = {
      // A bare name lies in the folder of the nearest earlier name with one.
      {"equal", "blueprints/a.json\nb.json\nscenarios/s/map.json\nstate.json\n", {a, b, map, stateHash}, {}},
      {"differing",
       "blueprints/a.json\nb.json\nscenarios/s/map.json\nstate.json\n",
       {a, b + 1, map, stateHash},
       {"b.json"}},
      {"missing locally is no difference",
       "blueprints/a.json\nb.json\nc.json\nscenarios/s/map.json\nstate.json\n",
       {a, b, 9, map, stateHash},
       {}},
      {"extra local files",
       "blueprints/a.json\nscenarios/s/state.json\n",
       {a, stateHash},
       {"extra data/blueprints/b.json", "extra data/scenarios/s/map.json"}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const auto expected = published(c.text, c.hashes);
    ASSERT_NE(expected, nullptr);
    // The earlier content must be gone afterwards: the comparison replaces the vector and does not
    // add to it.
    std::vector<std::string> differences = {"left over"};
    EXPECT_EQ(ContentHash::compare(local, *expected, differences), c.differences.empty());
    EXPECT_EQ(differences, c.differences);
  }
}

} // namespace
