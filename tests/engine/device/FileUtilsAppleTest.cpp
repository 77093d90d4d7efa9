/*
 * Runs the platform file service on real files, inside a temporary bundle folder and a temporary
 * data home. Every test installs the service anew, so search folders, aliases and a writable path
 * set by one test do not reach the next. The tests go from finding names, through making and
 * removing folders, to property lists read into values and written back, and end with alias files.
 * Relative names are meant for the bundle and absolute ones for the disk, and many cases turn on
 * that difference.
 */
#include "engine/device/FileUtilsApple.h"

#include "tests/engine/foundation/FileUtilsTestSupport.h"
#include "tests/platform/foundation/TempFolder.h"

#include <gtest/gtest.h>

#include <set>

namespace engine
{
namespace
{

using platform::foundation::testing::ScopedEnv;
using testing::TempFolder;
using Strings = std::vector<std::string>;

// The platform service over a bundle and a data home of the test's own.
class FileUtilsAppleTest : public ::testing::Test
{
protected:
  // The variables are set in the constructor, so they are in place before SetUp creates the
  // service.
  FileUtilsAppleTest()
      : bundleEnv("BUNDLE_DIR", folder.path("bundle")), dataEnv("XDG_DATA_HOME", folder.path("home"))
  {
    folder.makeFolder("bundle");
  }

  void SetUp() override
  {
    // The old instance goes first, so that shared() has to build a new one from the maker just
    // installed. The cast below proves that it is the platform's own kind.
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
    files = FileUtils::shared();
    ASSERT_NE(dynamic_cast<FileUtilsApple*>(files), nullptr);
  }
  void TearDown() override
  {
    FileUtils::destroyShared();
    // Without this, later tests in the same program could still be given the platform service.
    FileUtils::assignSharedMaker(nullptr);
  }

  std::string bundlePath(const std::string& relative) const { return folder.path("bundle/" + relative); }
  std::string documents() const { return folder.path("home") + "/Tarvel2D/Documents/"; }

  // Must stay ahead of the two variables, whose initialisers ask it for paths. Being destroyed in
  // reverse order, they are also gone before the folder is.
  TempFolder folder;
  ScopedEnv bundleEnv;
  ScopedEnv dataEnv;
  FileUtils* files = nullptr;
};

// ---- Bundle lookup ----

TEST_F(FileUtilsAppleTest, RelativeNamesAreFoundInTheBundleInSearchOrder)
{
  // Each file's content names its place, so reading a file shows which copy was chosen.
  folder.writeFile("bundle/art/sd/x.png", "sd");
  folder.writeFile("bundle/x.png", "top");
  folder.writeFile("bundle/y.png", "top only");
  folder.writeFile("bundle/art/sd/images/hd/z.png", "hd");
  files->assignSearchDirectories({"art/sd"});
  files->assignResolutionDirectories({"hd"});

  // The service adds the closing slash and appends the bundle root as the last entry, which is how
  // y.png is found.
  EXPECT_EQ(files->readSearchDirectories(), (Strings{"art/sd/", ""}));
  EXPECT_EQ(files->resolveFullPath("x.png"), bundlePath("art/sd/x.png"));
  EXPECT_EQ(files->resolveFullPath("y.png"), bundlePath("y.png"));
  // The resolution folder goes between the name's own folder and the file: art/sd/ + images/ + hd/
  // + z.png. x.png has no hd copy and is found without it.
  EXPECT_EQ(files->resolveFullPath("images/z.png"), bundlePath("art/sd/images/hd/z.png"));
  // A name that is not found gives an empty string.
  EXPECT_EQ(files->resolveFullPath("w.png"), "");
  EXPECT_EQ(files->getStringFromFile("x.png"), "sd");
  EXPECT_TRUE(files->isFileExist("images/z.png"));
  EXPECT_FALSE(files->isFileExist("images/w.png"));
}

TEST_F(FileUtilsAppleTest, ExistenceAsksTheBundleForRelativeAndTheDiskForAbsolutePaths)
{
  folder.writeFile("bundle/fonts/arial.ttf", "f");
  folder.writeFile("bundle/config.json", "{}");
  folder.writeFile("disk/a.plist", "p");
  struct Case
  {
    std::string path;
    bool exists;
  };
  // This check does not go through the search folders, so a bare "arial.ttf" is missing although
  // fonts/ holds it. Folders count as existing. "disk/a.plist" is relative and is therefore sought
  // in the bundle, where it is not.
  const Case cases[] = {
      {"fonts/arial.ttf", true},
      {"arial.ttf", false},
      {"config.json", true},
      {"fonts", true},
      {"", false},
      {folder.path("disk/a.plist"), true},
      {"disk/a.plist", false},
      {folder.path("disk/b"), false},
      {folder.path("disk"), true},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(files->fileExistsAt(c.path), c.exists) << c.path;
  }
  EXPECT_EQ(files->readFileInDirectory(folder.path("disk/"), "a.plist"), folder.path("disk/a.plist"));
  EXPECT_EQ(files->readFileInDirectory(folder.path("disk/"), "b.plist"), "");
  EXPECT_EQ(files->readFileInDirectory("fonts/", "arial.ttf"), bundlePath("fonts/arial.ttf"));
  // The folder may be given with or without its closing slash.
  EXPECT_EQ(files->readFileInDirectory("fonts", "arial.ttf"), bundlePath("fonts/arial.ttf"));
}

TEST_F(FileUtilsAppleTest, DirectoriesResolveInTheBundleAndOnDisk)
{
  folder.makeFolder("bundle/data/scenarios");
  folder.writeFile("bundle/data/mod.json", "{}");
  std::string writable = files->readWritablePath();
  ASSERT_TRUE(files->createDirectory(writable + "saves"));

  // The result has no closing slash, although the name asked for has one.
  EXPECT_EQ(files->readDirectoryCandidate("saves/", "", writable), documents() + "saves");
  EXPECT_EQ(files->readDirectoryCandidate("other/", "", writable), "");
  // With no search folder given, the name is taken from the bundle root.
  EXPECT_EQ(files->readDirectoryCandidate("data/scenarios/", "", ""), bundlePath("data/scenarios"));

  files->assignSearchDirectories({writable, ""});
  EXPECT_EQ(files->resolveDirectoryPath("saves"), documents() + "saves");
  EXPECT_EQ(files->resolveDirectoryPath("data/"), bundlePath("data"));
  // A path that exists but is a file does not resolve as a folder.
  EXPECT_EQ(files->resolveDirectoryPath("data/mod.json"), "");
  EXPECT_TRUE(files->isDirectoryExist("data/scenarios"));

  Strings entries = files->listFiles("data");
  // The listing includes the folder itself and its parent, and marks folders with a closing slash.
  // Comparing as sets leaves the order open.
  std::set<std::string> expected = {bundlePath("data/./"), bundlePath("data/../"),
                                    bundlePath("data/mod.json"), bundlePath("data/scenarios/")};
  EXPECT_EQ(std::set<std::string>(entries.begin(), entries.end()), expected);
}

// ---- Writable folder ----

TEST_F(FileUtilsAppleTest, WritablePathIsTheDocumentsFolderUnlessOverridden)
{
  std::string writable = files->readWritablePath();
  EXPECT_EQ(writable, documents());
  // Nothing in the test made this folder, so asking for the path must have created it.
  EXPECT_TRUE(files->isDirectoryExist(writable));
  // The game keeps its files in the Library folder beside Documents.
  std::string library = writable.substr(0, writable.rfind("/Documents")) + "/Library/";
  EXPECT_EQ(library, folder.path("home") + "/Tarvel2D/Library/");

  files->assignWritablePath(folder.path("elsewhere/"));
  EXPECT_EQ(files->readWritablePath(), folder.path("elsewhere/"));
}

// ---- Folders ----

TEST_F(FileUtilsAppleTest, CreatesAndRemovesFolders)
{
  folder.writeFile("tree/keep.txt", "k");
  // A folder that already exists counts as success, and its contents stay.
  EXPECT_TRUE(files->createDirectory(folder.path("tree")));
  EXPECT_EQ(folder.entries("tree"), Strings{"keep.txt"});
  EXPECT_TRUE(files->createDirectory(folder.path("made/a/b")));
  EXPECT_TRUE(files->isDirectoryExist(folder.path("made/a/b")));
  // A file in the middle of the path cannot hold a folder, so creation reports failure.
  EXPECT_FALSE(files->createDirectory(folder.path("tree/keep.txt/sub")));

  folder.writeFile("made/a/b/c.txt", "c");
  folder.writeFile("outside/precious.txt", "p");
  // The link sits inside the tree to be removed and leads out of it. Removal must delete the link
  // and not follow it, or precious.txt would be lost.
  std::filesystem::create_directory_symlink(folder.path("outside"), folder.path("made/a/link"));
  EXPECT_TRUE(files->removeDirectory(folder.path("made")));
  EXPECT_FALSE(folder.exists("made"));
  EXPECT_EQ(folder.readFile("outside/precious.txt"), "p");
  // Removing what is no longer there is a failure, not a success with nothing to do.
  EXPECT_FALSE(files->removeDirectory(folder.path("made")));
  EXPECT_FALSE(files->removeDirectory(""));
}

TEST_F(FileUtilsAppleTest, ARemovalThatFailsIsLoggedAndStopsTheWalk)
{
  // Entries of the process-information file system cannot be removed, not even by the superuser.
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(files->removeDirectory("/proc/self/fdinfo"));
  std::string log = ::testing::internal::GetCapturedStdout();
  // Searching backwards from position 0 can match only at the start, so this tests the prefix.
  EXPECT_EQ(log.rfind("Fail to remove: /proc/self/fdinfo/", 0), 0u) << log;
  EXPECT_EQ(log.substr(log.size() - 2), " \n") << log;
  // A single line shows that the walk ended at its first failure, since going on would log the
  // next entry too.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// ---- Property lists ----

const char* const spriteSheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>count</key>
	<integer>3</integer>
	<key>ratio</key>
	<real>1.5</real>
	<key>on</key>
	<true/>
	<key>name</key>
	<string>x</string>
	<key>wide</key>
	<integer>4294967299</integer>
	<key>blob</key>
	<data>AAE=</data>
	<key>when</key>
	<date>2020-01-01T00:00:00Z</date>
	<key>frames</key>
	<dict>
		<key>a.png</key>
		<dict>
			<key>rotated</key>
			<false/>
			<key>offsets</key>
			<array>
				<integer>1</integer>
				<string>{2,3}</string>
			</array>
		</dict>
	</dict>
</dict>
</plist>
)";

TEST_F(FileUtilsAppleTest, ReadsADictionaryFileIntoValues)
{
  folder.writeFile("bundle/sheets/units.plist", spriteSheet);
  ValueStringMap map = files->readValueMapFromFile("sheets/units.plist");

  // All eight top-level keys are present, including the two whose types have no value counterpart.
  // Those two read as none.
  ASSERT_EQ(map.size(), 8u);
  EXPECT_EQ(map.at("count").readKind(), Value::Kind::Int);
  EXPECT_EQ(map.at("count").intValue(), 3);
  EXPECT_EQ(map.at("ratio").readKind(), Value::Kind::Double);
  EXPECT_EQ(map.at("ratio").doubleValue(), 1.5);
  EXPECT_EQ(map.at("on").readKind(), Value::Kind::Bool);
  EXPECT_TRUE(map.at("on").boolValue());
  EXPECT_EQ(map.at("name").stringValue(), "x");
  // 4294967299 is 2^32 + 3, and only the low 32 bits are kept, which leaves 3.
  EXPECT_EQ(map.at("wide").intValue(), 3);
  EXPECT_TRUE(map.at("blob").isNone());
  EXPECT_TRUE(map.at("when").isNone());

  // These are references into map, which must stay alive and unchanged while they are used.
  const ValueStringMap& frame = map.at("frames").stringMapRef().at("a.png").stringMapRef();
  EXPECT_FALSE(frame.at("rotated").boolValue());
  const ValueList& offsets = frame.at("offsets").listRef();
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0].intValue(), 1);
  EXPECT_EQ(offsets[1].stringValue(), "{2,3}");
}

TEST_F(FileUtilsAppleTest, AnythingButADictionaryReadsAsAnEmptyMap)
{
  // The last case opens as a dictionary but has a key without a value, and that spoils the whole
  // list rather than one entry.
  const std::string cases[] = {"", "garbage", "<plist><array><string>a</string></array></plist>",
                               "<plist><dict><key>a</key></dict></plist>"};
  for (const std::string& text : cases)
  {
    EXPECT_TRUE(files->readValueMapFromData(text.data(), std::int32_t(text.size())).empty()) << text;
  }
  EXPECT_TRUE(files->readValueMapFromData(nullptr, 0).empty());
  EXPECT_TRUE(files->readValueMapFromFile("missing.plist").empty());
}

TEST_F(FileUtilsAppleTest, ReadsAnArrayFileIntoAList)
{
  folder.writeFile(
      "bundle/list.plist",
      "<plist><array><integer>7</integer><dict><key>k</key><string>v</string></dict></array></plist>");
  folder.writeFile("bundle/dict.plist", spriteSheet);
  ValueList list = files->readValueListFromFile("list.plist");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].intValue(), 7);
  EXPECT_EQ(list[1].stringMapRef().at("k").stringValue(), "v");
  // A dictionary is not wrapped into a list of one. The wrong root type reads like a missing file.
  EXPECT_TRUE(files->readValueListFromFile("dict.plist").empty());
  EXPECT_TRUE(files->readValueListFromFile("missing.plist").empty());
}

TEST_F(FileUtilsAppleTest, WritesValuesBackByteStable)
{
  ValueStringMap inner;
  inner["list"] = Value(ValueList{Value(1), Value("two"), Value(2.5)});
  inner["flag"] = Value(false);
  ValueStringMap map;
  // The keys go in out of order, while the expected text has them sorted. That fixed order is what
  // makes the output repeatable.
  map["b-int"] = Value(42);
  map["a-text"] = Value("hi & bye");
  // 0.25 is exact in binary, so the float prints without stray digits.
  map["c-float"] = Value(0.25f);
  map["d-unsigned"] = Value(std::uint32_t(7));
  // A byte must come out as the number 200, not as a character.
  map["e-byte"] = Value(static_cast<unsigned char>(200));
  map["inner"] = Value(inner);

  const std::string path = folder.path("out.plist");
  ASSERT_TRUE(files->writeValueMapToFile(map, path));
  const std::string expected = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>a-text</key>
	<string>hi &amp; bye</string>
	<key>b-int</key>
	<integer>42</integer>
	<key>c-float</key>
	<real>0.25</real>
	<key>d-unsigned</key>
	<integer>7</integer>
	<key>e-byte</key>
	<integer>200</integer>
	<key>inner</key>
	<dict>
		<key>flag</key>
		<false/>
		<key>list</key>
		<array>
			<integer>1</integer>
			<string>two</string>
			<real>2.5</real>
		</array>
	</dict>
</dict>
</plist>
)";
  EXPECT_EQ(folder.readFile("out.plist"), expected);

  ValueStringMap back = files->readValueMapFromFile(path);
  EXPECT_EQ(back.at("inner").stringMapRef().at("list").listRef()[1].stringValue(), "two");
  // Reading loses the narrower kinds, for the unsigned 7 returns as a plain integer, yet the
  // second file must match the first byte for byte.
  ASSERT_TRUE(files->writeValueMapToFile(back, folder.path("again.plist")));
  EXPECT_EQ(folder.readFile("again.plist"), expected);

  folder.writeFile("sheet.plist", spriteSheet);
  ValueStringMap sheet = files->readValueMapFromFile(folder.path("sheet.plist"));
  // The source text cannot be the yardstick, because it has no DOCTYPE line and its data and date
  // have no value to write. The first written file is therefore compared with the second.
  ASSERT_TRUE(files->writeValueMap(sheet, folder.path("sheet1.plist")));
  ASSERT_TRUE(files->writeValueMap(files->readValueMapFromFile(folder.path("sheet1.plist")),
                                   folder.path("sheet2.plist")));
  EXPECT_EQ(folder.readFile("sheet1.plist"), folder.readFile("sheet2.plist"));
}

TEST_F(FileUtilsAppleTest, NoneEntriesOfAMapAreDroppedButANoneInAListFailsTheWrite)
{
  ValueStringMap nested;
  nested["gone"] = Value();
  nested["kept"] = Value(1);
  ValueStringMap map;
  map["none"] = Value();
  map["nested"] = Value(nested);
  // Inside a map even a list loses its none entries: three elements go in and only "x" comes back.
  // A list written as the root is treated differently below.
  map["list"] = Value(ValueList{Value(), Value("x"), Value()});
  ASSERT_TRUE(files->writeValueMapToFile(map, folder.path("map.plist")));
  EXPECT_EQ(map.size(), 3u) << "the caller's map is left as it was";

  ValueStringMap back = files->readValueMapFromFile(folder.path("map.plist"));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back.at("nested").stringMapRef().size(), 1u);
  ASSERT_EQ(back.at("list").listRef().size(), 1u);
  EXPECT_EQ(back.at("list").listRef()[0].stringValue(), "x");

  // The old content is the witness that a failed write leaves an existing file untouched.
  folder.writeFile("list.plist", "old");
  EXPECT_FALSE(files->writeValueVectorToFile(ValueList{Value(1), Value()}, folder.path("list.plist")));
  // A map keyed by integers is refused too, since property-list dictionaries have text keys.
  EXPECT_FALSE(
      files->writeValueVectorToFile(ValueList{Value(ValueIntMap{{1, Value(2)}})}, folder.path("list.plist")));
  EXPECT_EQ(folder.readFile("list.plist"), "old");
  EXPECT_TRUE(files->writeValueVectorToFile(ValueList{Value(1), Value("a")}, folder.path("list.plist")));
  ValueList list = files->readValueListFromFile(folder.path("list.plist"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].stringValue(), "a");
  // The full listing also shows that neither the failed nor the successful writes left a stray
  // file behind.
  EXPECT_EQ(folder.entries(), (Strings{"bundle", "list.plist", "map.plist"}));
}

TEST_F(FileUtilsAppleTest, AliasFilesOfVersionOneReplaceTheAliases)
{
  folder.writeFile("bundle/real.png", "r");
  // The three parts are joined around the version number, so v1 and v2 differ in that digit alone.
  const std::string head = "<plist><dict><key>metadata</key><dict><key>version</key><integer>";
  const std::string tail =
      "</integer></dict><key>filenames</key><dict><key>old.png</key><string>real.png</string>"
      "</dict></dict></plist>";
  folder.writeFile("bundle/v2.plist", head + "2" + tail);
  folder.writeFile("bundle/v1.plist", head + "1" + tail);
  folder.writeFile("bundle/nometa.plist", "<plist><dict><key>filenames</key><dict><key>old.png</key>"
                                          "<string>real.png</string></dict></dict></plist>");

  // The files that must have no effect come first. After v1.plist the alias would exist already,
  // and they could not be told from working ones.
  files->loadAliasFile("v2.plist");
  files->loadAliasFile("nometa.plist");
  files->loadAliasFile("missing.plist");
  // A name without an alias is returned unchanged, not as an empty string.
  EXPECT_EQ(files->readAliasTarget("old.png"), "old.png");
  EXPECT_EQ(files->resolveFullPath("old.png"), "");

  files->loadAliasFile("v1.plist");
  EXPECT_EQ(files->readAliasTarget("old.png"), "real.png");
  // Full lookup goes through the alias, so the old name leads to the real file although no old.png
  // exists.
  EXPECT_EQ(files->resolveFullPath("old.png"), bundlePath("real.png"));
}

} // namespace
} // namespace engine
