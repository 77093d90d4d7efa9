// The music player over recording track players: playlist order and wrapping, single tracks during a
// playlist, "music-enabled", stale track ends, the folders it looks in and what it reports.
#include "game/sound/MusicPlayer.h"

#include "game/utils/Paths.h"

#include "tests/game/sound/SoundTestSupport.h"

#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace
{

// What the music player did with its track players.
struct TrackRecord
{
  std::vector<std::string> opened;
  int stops = 0;
  bool refusePlay = false;
  float volume = -1.0f;
  int loops = -99;
  class FakeTrack* live = nullptr;
};

class FakeTrack final : public platform::audio::TrackPlayer
{
public:
  FakeTrack(TrackRecord& record, std::string path) : record_(record), path_(std::move(path))
  {
    record_.opened.push_back(path_);
    record_.live = this;
  }
  ~FakeTrack() override
  {
    if (record_.live == this)
    {
      record_.live = nullptr;
    }
  }
  void setNumberOfLoops(int loops) override { record_.loops = loops; }
  void setVolume(float volume) override { record_.volume = volume; }
  void setDelegate(const std::shared_ptr<platform::audio::TrackPlayerDelegate>& delegate) override
  {
    delegate_ = delegate;
  }
  bool play() override
  {
    playing_ = !record_.refusePlay;
    return playing_;
  }
  void stop() override
  {
    playing_ = false;
    ++record_.stops;
  }
  bool isPlaying() const override { return playing_; }

  // The track has played to its end.
  void finish()
  {
    playing_ = false;
    if (auto delegate = delegate_.lock())
    {
      delegate->trackFinished(true);
    }
  }

private:
  TrackRecord& record_;
  std::string path_;
  std::weak_ptr<platform::audio::TrackPlayerDelegate> delegate_;
  bool playing_ = false;
};

class MusicPlayerTest : public ::testing::Test
{
protected:
  std::unique_ptr<sound::MusicPlayer> makePlayer()
  {
    return std::make_unique<sound::MusicPlayer>(
        rig.config,
        [this](const std::string& path) -> std::unique_ptr<platform::audio::TrackPlayer>
        {
          if (path.find("broken") != std::string::npos)
          {
            return nullptr;
          }
          return std::make_unique<FakeTrack>(tracks, path);
        },
        [this](std::function<void()> function) { mainQueue.push_back(std::move(function)); });
  }
  // The live track ends and the main loop runs what reached its queue.
  void finishTrack()
  {
    ASSERT_NE(tracks.live, nullptr);
    tracks.live->finish();
    runMainQueue();
  }
  void runMainQueue()
  {
    while (!mainQueue.empty())
    {
      auto function = std::move(mainQueue.front());
      mainQueue.pop_front();
      function();
    }
  }
  // The names of the opened tracks, without folder and ".mp3".
  std::vector<std::string> openedNames() const
  {
    std::vector<std::string> names;
    for (const std::string& path : tracks.opened)
    {
      names.push_back(z2d::utils::baseNameOf(path));
    }
    return names;
  }
  std::string music(const std::string& name) const { return rig.folder.path("music/" + name); }

  soundtest::SoundRig rig;
  TrackRecord tracks;
  std::deque<std::function<void()>> mainQueue;
};

using Names = std::vector<std::string>;

TEST_F(MusicPlayerTest, APlaylistPlaysInOrderAndWrapsAsEachTrackEnds)
{
  rig.folder.writeFile("music/ingame.json", R"({"items": ["a", "b", "c"]})");
  auto player = makePlayer();
  player->play("ingame");
  EXPECT_EQ(tracks.opened, Names{music("a.mp3")});
  EXPECT_TRUE(player->isPlaying());
  EXPECT_FLOAT_EQ(tracks.volume, 0.125f);
  EXPECT_EQ(tracks.loops, 0);
  for (int i = 0; i < 4; ++i)
  {
    finishTrack();
  }
  EXPECT_EQ(openedNames(), (Names{"a", "b", "c", "a", "b"}));
  EXPECT_EQ(player->index(), 1);
}

TEST_F(MusicPlayerTest, ASingleTrackDuringAPlaylistIsFollowedByThePlaylistsNextEntry)
{
  rig.folder.writeFile("music/ingame.json", R"({"items": ["a", "b", "c"]})");
  rig.folder.writeFile("music/victory.mp3", "");
  auto player = makePlayer();
  player->play("ingame");
  finishTrack();
  player->play("victory");
  EXPECT_EQ(player->index(), 1) << "a track leaves the playlist and index alone";
  finishTrack();
  EXPECT_EQ(openedNames(), (Names{"a", "b", "victory", "c"}));

  // Without a playlist the end of a single track ends the music.
  TrackRecord quiet;
  tracks = quiet;
  auto fresh = makePlayer();
  fresh->play("victory");
  finishTrack();
  EXPECT_EQ(openedNames(), Names{"victory"});
  EXPECT_FALSE(fresh->isPlaying());
}

TEST_F(MusicPlayerTest, MusicFollowsTheSetting)
{
  rig.folder.writeFile("music/ingame.json", R"({"items": ["a", "b", "c"]})");
  rig.config.setBool("music-enabled", false);
  auto player = makePlayer();
  player->play("ingame");
  EXPECT_TRUE(tracks.opened.empty()) << "disabled, it only remembers the name";
  EXPECT_EQ(player->currentName(), "ingame");

  rig.log.clear();
  rig.config.setBool("music-enabled", true);
  EXPECT_EQ(openedNames(), Names{"a"});
  // The track that starts says so, and then the setting's change is told.
  const Names said = rig.log.at(LOG_LEVEL_INFO);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(said[0].starts_with("MusicPlayer: Playing ") && said[0].ends_with("/music/a.mp3")) << said[0];
  EXPECT_EQ(said[1], "MusicPlayer: Config Changed: music-enabled");
  finishTrack();

  rig.config.setBool("music-enabled", false);
  EXPECT_EQ(tracks.stops, 1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(tracks.live, nullptr);
  EXPECT_EQ(player->index(), 3);
  // After a stop the playlist starts again from its first track.
  player->next();
  EXPECT_EQ(openedNames(), (Names{"a", "b", "a"}));
}

TEST_F(MusicPlayerTest, TheEndOfATrackThatWasReplacedIsIgnored)
{
  rig.folder.writeFile("music/ingame.json", R"({"items": ["a", "b"]})");
  rig.folder.writeFile("music/defeat.mp3", "");
  auto player = makePlayer();
  player->play("ingame");
  tracks.live->finish();
  // The news is still on its way to the main thread when another track starts.
  player->play("defeat");
  runMainQueue();
  EXPECT_EQ(openedNames(), (Names{"a", "defeat"}));
  // A stopped track's late news is ignored as well.
  tracks.live->finish();
  player->stop();
  runMainQueue();
  EXPECT_EQ(openedNames(), (Names{"a", "defeat"}));
}

TEST_F(MusicPlayerTest, TracksAndPlaylistsComeFromArtMusicWhenItExists)
{
  rig.folder.writeFile("art/music/ingame.json", R"({"items": ["x"]})");
  rig.folder.writeFile("music/ingame.json", R"({"items": ["y"]})");
  auto player = makePlayer();
  player->play("ingame");
  EXPECT_EQ(tracks.opened, Names{rig.folder.path("art/music/x.mp3")});
}

TEST_F(MusicPlayerTest, HasMusicAsksOnlyTheMusicFolder)
{
  rig.folder.writeFile("art/music/only-art.mp3", "");
  rig.folder.writeFile("music/track.mp3", "");
  rig.folder.writeFile("music/list.json", R"({"items": []})");
  auto player = makePlayer();
  const std::pair<const char*, bool> cases[] = {
      {"only-art", false}, {"track", true}, {"list", true}, {"nothing", false}};
  for (const auto& [name, expected] : cases)
  {
    EXPECT_EQ(player->hasMusic(name), expected) << name;
  }
}

TEST_F(MusicPlayerTest, MissingEmptyAndUnplayableMusicIsReported)
{
  rig.folder.writeFile("music/ingame.json", R"({"items": ["a", "b"]})");
  rig.folder.writeFile("music/empty.json", R"({"items": []})");
  rig.folder.writeFile("music/odd.json", R"({"items": "a"})");
  rig.folder.writeFile("music/bad.json", R"({"items": ["broken"]})");
  auto player = makePlayer();
  player->play("ingame");

  // Neither track nor playlist: the reader logs and the music goes on.
  rig.log.clear();
  player->play("nothing");
  EXPECT_TRUE(rig.log.warned("MusicPlayer"));
  EXPECT_TRUE(player->isPlaying());
  EXPECT_EQ(sound::playlistSize(*player->playlist()), 2u);

  // An empty playlist, or one whose items are no array, replaces the old one; nothing new plays.
  for (const char* name : {"empty", "odd"})
  {
    rig.log.clear();
    player->play(name);
    EXPECT_EQ(rig.log.warnings(), Names{"Empty playlist '" + music(std::string(name) + ".json") + "'"});
    EXPECT_EQ(sound::playlistSize(*player->playlist()), 0u);
    player->next();
  }
  EXPECT_EQ(openedNames(), Names{"a"});

  // A track that does not open, or a player that refuses to play, is reported with its path.
  rig.log.clear();
  player->play("bad");
  tracks.refusePlay = true;
  player->play("ingame");
  EXPECT_EQ(rig.log.warnings(),
            (Names{"Failed to play " + music("broken.mp3"), "Failed to play " + music("a.mp3")}));
  EXPECT_FALSE(player->isPlaying());
  // The next request tries again.
  tracks.refusePlay = false;
  player->next();
  EXPECT_TRUE(player->isPlaying());
}

TEST(PlaylistItems, ItemsAreTheStringsOfTheItemsArray)
{
  testsupport::LogLines log;
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {R"({"items": ["a", "b"]})", {"a", "b"}},
      {R"({"items": ["a", 3, null, "c"]})", {"a", "c"}},
      {R"({"items": {"a": 1}})", {}},
      {R"({"other": ["a"]})", {}},
      {R"(["a"])", {}},
  };
  for (const auto& [text, expected] : cases)
  {
    rapidjson::Document document;
    document.Parse(text);
    const sound::Playlist playlist = sound::readPlaylistItems(document);
    EXPECT_EQ(playlist, expected) << text;
    EXPECT_EQ(sound::playlistSize(playlist), expected.size());
    EXPECT_EQ(sound::playlistItem(playlist, expected.size()), "");
  }
}

// The program's own track player under the music player: a real track ends on its streaming thread
// and the next entry starts once the main loop has run the news.
TEST_F(MusicPlayerTest, OnTheRealTrackPlayerTheNextEntryFollowsTheEnd)
{
  rig.folder.writeFile("music/ingame.json", R"({"items": ["a", "b"]})");
  ASSERT_TRUE(soundtest::writeWave(music("a.mp3"), 8000, 1, 800));
  ASSERT_TRUE(soundtest::writeWave(music("b.mp3"), 8000, 1, 800));
  std::mutex lock;
  std::deque<std::function<void()>> queue;
  sound::MusicPlayer player(rig.config, {},
                            [&](std::function<void()> function)
                            {
                              std::lock_guard<std::mutex> guard(lock);
                              queue.push_back(std::move(function));
                            });
  player.play("ingame");
  ASSERT_TRUE(player.isPlaying());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool delivered = false;
  while (!delivered && std::chrono::steady_clock::now() < deadline)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::deque<std::function<void()>> ready;
    {
      std::lock_guard<std::mutex> guard(lock);
      ready.swap(queue);
    }
    for (auto& function : ready)
    {
      function();
      delivered = true;
    }
  }
  ASSERT_TRUE(delivered);
  EXPECT_EQ(player.index(), 1);
  EXPECT_TRUE(player.isPlaying());
  player.stop();
  EXPECT_FALSE(player.isPlaying());
}

} // namespace
