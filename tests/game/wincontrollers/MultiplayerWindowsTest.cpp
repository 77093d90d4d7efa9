// The online windows as a player meets them, against a fake server on this machine: the log-in and
// registration windows, the lobby's lists, issuing a challenge and playing the game it became, each
// driven through the window manager in a frame loop by scripted touches and typed text, with a server
// that is slow, refuses, answers garbage or drops the connection. The password lives in a private
// keyring and never reaches the log or the screen.
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/ScrollViewBar.h"
#include "engine/widgets/TextField.h"
#include "game/art/FrameAnimation.h"
#include "game/core/SavedGames.h"
#include "game/net/Client.h"
#include "game/net/PasswordStore.h"
#include "game/net/PlayerList.h"
#include "game/net/UnsentSteps.h"
#include "game/replay/CompressedState.h"
#include "game/state/ContentHash.h"
#include "game/utils/Paths.h"
#include "game/wincontrollers/IssueChallengeView.h"
#include "game/wincontrollers/LogInController.h"
#include "game/wincontrollers/MultiplayerController.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/Pasteboard.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/game/shell/HeldReplies.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/FakeMultiplayerServer.h"
#include "tests/support/LogLines.h"
#include "tests/support/PrivateKeyring.h"
#include "tests/support/PublishedContentList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace
{

using battletest::DIE;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

constexpr const char* kAnnPassword = "ann-secret-1";
// The engine's codes of the command (hyper) key and V.
constexpr std::int32_t kHyperKey = 19;
constexpr std::int32_t kVKey = 145;
constexpr const char* kBobPassword = "bob-secret-2";
const std::string kRidgeScenario = "scenarios/pack-skirmishes/ridge/state.json";
// Ten thousand characters of a field, and an address of as many.
const std::string kLongText(10000, 'x');
const std::string kLongAddress = std::string(10000, 'a') + "@example.org";

LocalHttpReply reply(int status, const std::string& body)
{
  LocalHttpReply made;
  made.status = status;
  made.body = body;
  return made;
}

// A versions file (text length, compressed length, the zlib text, one hash per line) listing the
// given entries.
std::string versionsFile(const std::vector<state::ContentHashEntry>& entries)
{
  return testsupport::publishedContentList(entries, false);
}

class MultiplayerWindowsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  void SetUp() override
  {
    // Fails under CI, naming why; skips elsewhere.
    if (!testsupport::requireKeyring(keyring))
    {
      return;
    }
    serverRoot = server.root();
    GameWindowsRig::SetUp();
    if (IsSkipped() || HasFatalFailure())
    {
      return;
    }
    server.addUser("ann", kAnnPassword);
    server.addUser("bob", kBobPassword);
  }

  // The battle's game talks to the fake server through the lobby's client, which paces its requests on
  // a frame timer of its own as the program's client does; the computer stands in for ann on her side
  // when the AI test mode is on.
  std::unique_ptr<battletest::ComputerBattle>
  makeBattle(const std::function<std::unique_ptr<menuui::WindowManager>(
                 const staticmodel::Mod&, scripting::CommandManager&, const scripting::QueryManager&,
                 scripting::Timer&)>& makeWindows) override
  {
    if (!client)
    {
      // Read once the rig has set up the bundle's files, whichever test of the suite runs first.
      clientSides.emplace();
      clientMod.emplace(*clientSides, false, 1.0f, 1.0f);
      store.emplace(clientMod->campaigns());
      client.emplace(*store, clientTimer, "tarvel2d", clientMod->multiplayerVersion());
      client->setServerRoot(server.root());
      bob.emplace(*store, clientTimer, "tarvel2d", clientMod->multiplayerVersion());
      bob->setServerRoot(server.root());
    }
    return std::make_unique<battletest::ComputerBattle>(*config, &*client, 0u, makeWindows);
  }

  // The game's password store and the lobby's players.
  z2d::utils::PasswordStore& passwords() { return battle->game().passwords; }

  void TearDown() override
  {
    if (windows != nullptr)
    {
      windows->closeAllWindows();
      frame();
      frame();
    }
    server.stop();
    GameWindowsRig::TearDown();
  }

  // Frames until the condition holds, the server's replies handled as they come; false on timeout.
  bool framesUntil(const std::function<bool()>& done, int limit = 600)
  {
    for (int i = 0; i < limit; ++i)
    {
      if (done())
      {
        return true;
      }
      frame();
      // The program's frame step ticks the frame timer the windows queue their work on.
      timer->tickFrame();
      clientTimer.tickFrame();
      enginetest::pumpMainThreadUntil([] { return true; });
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  bool settled()
  {
    return framesUntil([this] { return !client->hasRequestInFlight(); });
  }

  // Taps the text field (which takes the keyboard) and types the text as the platform delivers it.
  void typeInto(const std::string& window, const std::string& field, const std::string& text)
  {
    auto* textField = dynamic_cast<engine::ui::TextField*>(control(window, field));
    ASSERT_NE(textField, nullptr) << field;
    tapControl(window, field);
    textField->replaceText("");
    engine::TextInputDispatcher::singleton()->deliverText(text.data(), text.size());
    frame();
    // A field holds a few hundred characters at most; what it took is the start of the text.
    const std::string taken = textField->readText();
    ASSERT_EQ(taken, text.substr(0, taken.size())) << field;
    ASSERT_EQ(taken.empty(), text.empty()) << field;
  }
  std::string fieldText(const std::string& window, const std::string& field)
  {
    auto* control = dynamic_cast<engine::ui::TextField*>(this->control(window, field));
    return control != nullptr ? control->readText() : "<no field " + field + ">";
  }
  std::string caption(const std::string& button)
  {
    auto* found = dynamic_cast<engine::ui::Button*>(control("multiplayer", button));
    return found != nullptr ? found->currentCaption() : "<no button " + button + ">";
  }
  // How many field frames show (each frame's first corner piece counts once).
  int shownFrames(const std::string& window)
  {
    wincontrollers::WindowController* controller = windows->findController(window);
    if (controller == nullptr)
    {
      return -1;
    }
    int shown = 0;
    std::vector<engine::Node*> pending{controller->rootNode()};
    while (!pending.empty())
    {
      engine::Node* node = pending.back();
      pending.pop_back();
      if (node->readName() == "fieldBorder0" && node->readVisibility())
      {
        ++shown;
      }
      for (engine::Node* child : node->readChildren())
      {
        pending.push_back(child);
      }
    }
    return shown;
  }
  wincontrollers::MultiplayerController* lobby()
  {
    return dynamic_cast<wincontrollers::MultiplayerController*>(windows->findController("multiplayer"));
  }
  // The texts of the shown rows of a list of the lobby, as "scenario|opponent|third".
  std::vector<std::string> rows(const std::string& listName, const std::vector<std::string>& columns)
  {
    std::vector<std::string> found;
    auto* list = dynamic_cast<engine::ui::ListView*>(control("multiplayer", listName));
    if (list == nullptr)
    {
      return {"<no list " + listName + ">"};
    }
    for (engine::ui::Widget* row : list->allItems())
    {
      std::string line;
      for (const std::string& column : columns)
      {
        auto* text = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(row, column));
        line += (line.empty() ? "" : "|") + (text != nullptr ? text->currentText() : "?");
      }
      found.push_back(line);
    }
    return found;
  }
  // Logs the user in the way a player does: credentials into the log-in window, then its button.
  void logInThroughWindow(const std::string& user, const std::string& password)
  {
    open("multiplayer-login");
    typeInto("multiplayer-login", "textFieldUsername", user);
    typeInto("multiplayer-login", "textFieldPassword", password);
    tapControl("multiplayer-login", "btnLogIn");
  }
  void tapStatus(int row)
  {
    auto* list = dynamic_cast<engine::ui::ListView*>(control("multiplayer", "listChallengeStatus"));
    ASSERT_NE(list, nullptr);
    ASSERT_LT(static_cast<std::size_t>(row), list->allItems().size());
    engine::ui::Widget* item = list->allItems()[static_cast<std::size_t>(row)];
    const engine::Extent2F size = item->readContentExtent();
    const engine::Vector2F middle = item->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    tapAt(middle.x, middle.y);
  }
  void tapRow(const std::string& window, const std::string& listName, int row)
  {
    auto* list = dynamic_cast<engine::ui::ListView*>(control(window, listName));
    ASSERT_NE(list, nullptr) << listName;
    ASSERT_LT(static_cast<std::size_t>(row), list->allItems().size()) << listName;
    engine::ui::Widget* item = list->allItems()[static_cast<std::size_t>(row)];
    const engine::Extent2F size = item->readContentExtent();
    const engine::Vector2F middle = item->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    tapAt(middle.x, middle.y);
  }
  // No line of the log and no text shown carries a password.
  void expectNoSecretShown()
  {
    for (const auto& [level, message] : log.messages())
    {
      EXPECT_EQ(message.find(kAnnPassword), std::string::npos) << message;
      EXPECT_EQ(message.find(kBobPassword), std::string::npos) << message;
    }
  }
  // ann, logged in through the lobby, accepts bob's challenge "c1" on the ridge. Once it is issued the
  // server is made ready by the function given; without one, it publishes the game files as this
  // machine has them.
  void acceptBobsRidgeChallenge(const std::function<void()>& readyServer = nullptr)
  {
    config->setString("username", "ann");
    passwords().savePassword("ann", kAnnPassword);
    bool issued = false;
    server.nameNextChallenge("c1");
    bob->logIn("bob", kBobPassword, mod->multiplayerVersion(),
               [&](bool, bool) { bob->issueChallenge(1, 0, kRidgeScenario, [&] { issued = true; }); });
    ASSERT_TRUE(framesUntil([&] { return issued; }));
    if (readyServer)
    {
      readyServer();
    }
    else
    {
      publishVersion(true);
    }
    if (HasFatalFailure())
    {
      return;
    }
    open("multiplayer");
    ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
    ASSERT_TRUE(settled());
    tapControl("multiplayer", "btnPlay"); // accept
    ASSERT_TRUE(settled());
  }
  // ann accepts bob's challenge "c1" on the ridge, whose state on the server is empty and whose game files
  // the server lists as the function given publishes them, and then plays it from her list of games
  // being played.
  void playBobsRidgeChallenge(const std::function<void()>& publish)
  {
    ASSERT_NO_FATAL_FAILURE(acceptBobsRidgeChallenge(
        [&]
        {
          server.setState("c1", "{}");
          publish();
        }));
    tapStatus(2);
    ASSERT_TRUE(settled());
    frame();
    ASSERT_EQ(rows("listChallenges", {"textChallengeScenario"}).size(), 1u);
    tapControl("multiplayer", "btnPlay");
  }

  // A version file for the ridge scenario as this machine has it, published by the server.
  void publishVersion(bool matching)
  {
    const state::ContentHash local("data/" + kRidgeScenario);
    std::vector<state::ContentHashEntry> entries = local.entries();
    ASSERT_FALSE(entries.empty());
    // A published list names the files below the data folder.
    for (state::ContentHashEntry& entry : entries)
    {
      ASSERT_EQ(entry.path.rfind("data/", 0), 0u) << entry.path;
      entry.path.erase(0, 5);
    }
    if (!matching)
    {
      entries.back().hash ^= 1;
    }
    publishVersionBytes(versionsFile(entries));
  }
  // The server publishes these bytes as the version's list, with their checksum.
  void publishVersionBytes(const std::string& bytes)
  {
    const std::string scratch = writable.path("published.bin");
    std::ofstream(scratch, std::ios::binary) << bytes;
    const std::string version = mod->multiplayerVersion().toString();
    server.setVersionFile(version, bytes);
    server.setVersionCheck(version, state::ContentHash::hashFile(scratch));
  }

  // The windows' spinner plays its animation from the sheets, as the program's drawing root does.
  void drawSpinnerFrames()
  {
    battle->game().frameSets.assignFrameCache(engine::SpriteFrameCache::singleton());
  }
  // The index of the spinner animation's frame that the window's spinner shows; -1 for none of them.
  int spinnerFrame(const std::string& window)
  {
    auto* sprite = dynamic_cast<engine::Sprite*>(control(window, "spriteSpinner"));
    const art::FrameAnimation* animation = battle->game().frameSets.find("spinner/");
    if (sprite == nullptr || animation == nullptr)
    {
      return -1;
    }
    for (uint32_t k = 0; k < animation->frameCount(); ++k)
    {
      if (sprite->isShowingFrame(animation->frameAt(k)))
      {
        return static_cast<int>(k);
      }
    }
    return -1;
  }
  // The spinner's frames over the next frames of the window (two rig frames to an animation frame).
  std::vector<int> spinnerFrames(const std::string& window, int count)
  {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i)
    {
      frame();
      shown.push_back(spinnerFrame(window));
    }
    return shown;
  }
  // The frames go round the whole animation in order and start again.
  static void expectGoingRound(const std::vector<int>& shown)
  {
    ASSERT_FALSE(shown.empty());
    std::set<int> seen;
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
      ASSERT_GE(shown[i], 0) << "frame " << i << " shows no frame of the spinner's animation";
      seen.insert(shown[i]);
      if (i > 0)
      {
        const int step = (shown[i] - shown[i - 1] + 12) % 12;
        EXPECT_TRUE(step == 0 || step == 1) << shown[i - 1] << " -> " << shown[i];
      }
    }
    EXPECT_EQ(seen.size(), 12u) << "every frame of the animation shows";
  }

  using MultiplayerController = wincontrollers::MultiplayerController;
  testsupport::PrivateKeyring& keyring = testsupport::PrivateKeyring::processKeyring();
  testsupport::LogLines log;
  testsupport::FakeMultiplayerServer server;
  // The clients' own challenge store over the bundle's campaigns, and their frame timer.
  std::optional<staticmodel::SideSpecList> clientSides;
  std::optional<staticmodel::Mod> clientMod;
  std::optional<net::ChallengeStore> store;
  scripting::QueryManager clientQueries;
  scripting::CommandManager clientCommands{clientQueries};
  scripting::Timer clientTimer{clientCommands};
  std::optional<net::Client> client;
  std::optional<net::Client> bob;
};

TEST_F(MultiplayerWindowsTest, ALogInStoresTheCredentialsAndTheLobbyShowsThePlayersLists)
{
  // Nobody has logged in on this machine yet: the lobby asks for a log-in, sends nothing and blames
  // nobody (the lobby may already be gone after its first frame).
  windows->showWindow("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return windows->isWindowOpen("multiplayer-login"); }));
  EXPECT_FALSE(windows->isWindowOpen("multiplayer"));
  EXPECT_EQ(textOf("multiplayer-login", "textWarning"), "");
  EXPECT_FALSE(isShown("multiplayer-login", "fieldBorder0"));
  EXPECT_TRUE(server.requests().empty());
  picture("multiplayer-login-first-visit");
  windows->closeAllWindows();
  frame();

  // A challenge of another player waits in the lobby.
  bob->logIn("bob", kBobPassword, mod->multiplayerVersion(), nullptr);
  ASSERT_TRUE(framesUntil([this] { return !bob->hasRequestInFlight(); }));
  ASSERT_EQ(bob->userName(), "bob");
  // Bob plays the first side and moves first.
  server.nameNextChallenge("c1");
  bob->issueChallenge(0, 0, kRidgeScenario, nullptr);
  ASSERT_TRUE(framesUntil([this] { return !bob->hasRequestInFlight(); }));

  logInThroughWindow("ann", kAnnPassword);
  ASSERT_TRUE(
      framesUntil([this] { return lobby() != nullptr && isShown("multiplayer", "textDisplayName"); }));
  EXPECT_FALSE(windows->isWindowOpen("multiplayer-login"));
  EXPECT_EQ(textOf("multiplayer", "textDisplayName"), "ann");
  EXPECT_TRUE(isShown("multiplayer", "btnLogOut"));
  EXPECT_EQ(config->getString("username"), "ann");
  EXPECT_EQ(passwords().loadPassword("ann"), kAnnPassword);
  ASSERT_TRUE(settled());
  frame();
  EXPECT_EQ(rows("listChallenges", {"textChallengeScenario", "textChallengeOpponent", "textLastUpdate"}),
            std::vector<std::string>{"Skirmish on the Ridge|bob|"});
  EXPECT_TRUE(isEnabled("multiplayer", "btnPlay"));
  EXPECT_EQ(caption("btnPlay"), "Accept");
  EXPECT_TRUE(isShown("multiplayer", "textSideYou"));
  EXPECT_FALSE(isShown("multiplayer", "textLastUpdateHeading"));
  picture("multiplayer-lobby-open");

  // Sent challenges: none; the action button is off.
  tapStatus(1);
  ASSERT_TRUE(settled());
  frame();
  EXPECT_EQ(rows("listChallenges", {"textChallengeScenario"}), std::vector<std::string>{});
  EXPECT_FALSE(isEnabled("multiplayer", "btnPlay"));
  EXPECT_EQ(caption("btnPlay"), "Cancel");
  EXPECT_FALSE(isShown("multiplayer", "textSideYou"));

  // Accepting bob's challenge makes it a game in play, on bob's turn (he phases first).
  tapStatus(0);
  ASSERT_TRUE(settled());
  tapControl("multiplayer", "btnPlay");
  ASSERT_TRUE(settled());
  frame();
  EXPECT_EQ(server.challenge("c1")->stage, 1);
  tapStatus(3);
  ASSERT_TRUE(settled());
  frame();
  EXPECT_EQ(rows("listChallenges", {"textChallengeScenario", "textChallengeOpponent"}),
            std::vector<std::string>{"Skirmish on the Ridge|bob"});
  EXPECT_TRUE(isShown("multiplayer", "textLastUpdateHeading"));
  EXPECT_EQ(textOf("multiplayer", "textTurn"), "0");
  picture("multiplayer-lobby-opponents-turn");
  expectNoSecretShown();
}

// Log-in refuses what registration would refuse, with the same warnings, before anything is stored.
TEST_F(MultiplayerWindowsTest, ALogInWithoutAUsableNameOrPasswordSaysWhyAndStoresNothing)
{
  struct Case
  {
    std::string user;
    std::string password;
    const char* warning;
    int framed;
  };
  const Case cases[] = {
      {"", kAnnPassword, "Please enter a username", 1},
      {"ann", "", "Please enter a password", 1},
      {kLongText, kAnnPassword, "Usernames are at most 32 characters long", 1},
      {"\xc3\xa5nn", kAnnPassword, "Usernames use only English letters, digits and symbols", 1},
      {"ann", kLongText, "Passwords are at most 64 characters long", 1},
      {"ann", "secr\xc3\xa9t", "Passwords use only English letters, digits, symbols and spaces", 1},
  };
  // What the keyring holds for ann stays.
  passwords().savePassword("ann", "kept-0");
  for (const Case& test : cases)
  {
    logInThroughWindow(test.user, test.password);
    EXPECT_TRUE(windows->isWindowOpen("multiplayer-login")) << test.warning;
    EXPECT_EQ(textOf("multiplayer-login", "textWarning"), test.warning);
    EXPECT_EQ(shownFrames("multiplayer-login"), test.framed) << test.warning;
  }
  picture("multiplayer-login-warning");
  EXPECT_FALSE(windows->isWindowOpen("multiplayer"));
  EXPECT_EQ(config->getString("username"), "");
  EXPECT_EQ(passwords().loadPassword("ann"), "kept-0");
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(MultiplayerWindowsTest, RegistrationChecksItsFieldsBeforeItSendsAnything)
{
  open("multiplayer-register");
  struct Case
  {
    const char* user;
    const char* email;
    const char* password;
    const char* confirmation;
    const char* warning;
    int framed;
  };
  const Case cases[] = {
      {"", "cat@example.org", "a", "b", "Please enter a username", 1},
      {"cat", "cat@example.org", "", "b", "Password fields are different", 2},
      {"cat", "cat@example.org", "", "", "Please enter a password", 2},
      {"cat", "", "pw", "pw", "Please enter an email address", 1},
      {"cat", "cat@example", "pw", "pw", "Invalid email address", 1},
      {"cat", "cat@example.toolongtld", "pw", "pw", "Invalid email address", 1},
      // What the server and the keychain are not given: very long or non-ASCII names and passwords,
      // and an address too long to be one.
      {kLongText.c_str(), "cat@example.org", "pw", "pw", "Usernames are at most 32 characters long", 1},
      {"k\xc3\xa4tzchen", "cat@example.org", "pw", "pw",
       "Usernames use only English letters, digits and symbols", 1},
      {"cat dog", "cat@example.org", "pw", "pw", "Usernames use only English letters, digits and symbols", 1},
      {"cat", "cat@example.org", kLongText.c_str(), kLongText.c_str(),
       "Passwords are at most 64 characters long", 2},
      {"cat", "cat@example.org", "p\xc3\xa4ss", "p\xc3\xa4ss",
       "Passwords use only English letters, digits, symbols and spaces", 2},
      {"cat", kLongAddress.c_str(), "pw", "pw", "Invalid email address", 1},
  };
  for (const Case& test : cases)
  {
    typeInto("multiplayer-register", "textFieldUsername", test.user);
    typeInto("multiplayer-register", "textFieldEmail", test.email);
    typeInto("multiplayer-register", "textFieldPassword", test.password);
    typeInto("multiplayer-register", "textFieldConfirmPassword", test.confirmation);
    tapControl("multiplayer-register", "btnRegister");
    EXPECT_EQ(textOf("multiplayer-register", "textWarning"), test.warning) << test.warning;
    EXPECT_EQ(shownFrames("multiplayer-register"), test.framed) << test.warning;
  }
  picture("multiplayer-register-warning");
  EXPECT_TRUE(server.requests().empty());

  // A name the server already knows: its message is shown, and the window stays.
  typeInto("multiplayer-register", "textFieldUsername", "ann");
  typeInto("multiplayer-register", "textFieldEmail", "ann@example.org");
  typeInto("multiplayer-register", "textFieldPassword", "new-secret-9");
  typeInto("multiplayer-register", "textFieldConfirmPassword", "new-secret-9");
  tapControl("multiplayer-register", "btnRegister");
  ASSERT_TRUE(settled());
  frame();
  EXPECT_EQ(textOf("multiplayer-register", "textWarning"), "That user name is taken");

  // A new player: the address is sent without its blanks, then the log-in window offers the account.
  typeInto("multiplayer-register", "textFieldUsername", "cat");
  typeInto("multiplayer-register", "textFieldEmail", " cat@example.org ");
  typeInto("multiplayer-register", "textFieldPassword", "cat-secret-3");
  typeInto("multiplayer-register", "textFieldConfirmPassword", "cat-secret-3");
  tapControl("multiplayer-register", "btnRegister");
  ASSERT_TRUE(framesUntil([this] { return windows->isWindowOpen("multiplayer-login"); }));
  EXPECT_FALSE(windows->isWindowOpen("multiplayer-register"));
  EXPECT_EQ(fieldText("multiplayer-login", "textFieldUsername"), "cat");
  EXPECT_EQ(fieldText("multiplayer-login", "textFieldPassword"), "cat-secret-3");
  const std::vector<LocalHttpRequest> sent = server.requests();
  ASSERT_FALSE(sent.empty());
  EXPECT_NE(sent.back().body.find("\"Email\":\"cat@example.org\""), std::string::npos) << sent.back().body;
  for (const auto& [level, message] : log.messages())
  {
    EXPECT_EQ(message.find("cat-secret-3"), std::string::npos) << message;
  }
}

// A name longer than the log-in field keeps to the field's one line, cut at its right edge, with
// nothing wrapped below it; letters of scripts the bundled font lacks are drawn from a face that has
// them, each as itself rather than as the font's missing-letter box.
TEST_F(MultiplayerWindowsTest, ALongOrNonLatinNameStaysOnTheFieldsOneLineAndIsDrawnAsItself)
{
  open("multiplayer-login");
  auto* user = dynamic_cast<engine::ui::TextField*>(control("multiplayer-login", "textFieldUsername"));
  ASSERT_NE(user, nullptr);
  ASSERT_NE(user->readRenderer(), nullptr);
  const engine::Extent2F size = user->readContentExtent();
  const engine::Vector2F bottomLeft = user->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
  // The field's box in the picture (rows counted from the top).
  const int left = static_cast<int>(bottomLeft.x);
  const int right = static_cast<int>(bottomLeft.x + size.width);
  const int top = kHeight - static_cast<int>(bottomLeft.y + size.height);
  const int bottom = kHeight - static_cast<int>(bottomLeft.y);
  const auto lightPixels = [](const testsupport::Frame& shot, int x0, int x1, int y0, int y1)
  {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
      {
        const unsigned char* p = shot.at(x, y);
        count += p[0] > 180 && p[1] > 170 && p[2] > 150 ? 1 : 0;
      }
    return count;
  };

  typeInto("multiplayer-login", "textFieldUsername", "Wolfgang Amadeus Mozart, Kapellmeister of Salzburg");
  frame();
  EXPECT_EQ(user->readRenderer()->readLineCount(), 1);
  testsupport::Frame shot = picture("multiplayer-login-long-name");
  EXPECT_GT(lightPixels(shot, left, right, top, bottom), 50);
  // Below the field, where a wrapped second line would stand, nothing of the name is drawn.
  EXPECT_EQ(lightPixels(shot, left, right, bottom + 2, bottom + 40), 0);
  // What is typed last stays in view: a name of the same start and another end shows another right
  // part of the field, and nothing of either is drawn left of the field's frame (up to the caption).
  const auto rightPart = [&](const testsupport::Frame& drawn)
  {
    std::vector<unsigned char> crop;
    for (int y = top; y < bottom; ++y)
      for (int x = right - 100; x < right; ++x)
        crop.insert(crop.end(), drawn.at(x, y), drawn.at(x, y) + 3);
    return crop;
  };
  typeInto("multiplayer-login", "textFieldUsername", "Wolfgang Amadeus Mozart, Kapellmeister of Vienna");
  frame();
  testsupport::Frame otherEnd = picture("multiplayer-login-long-name-end");
  EXPECT_NE(rightPart(shot), rightPart(otherEnd)) << "the field shows the end of the name";
  EXPECT_GT(lightPixels(otherEnd, right - 100, right, top, bottom), 20);
  for (const testsupport::Frame* drawn : {&shot, &otherEnd})
    EXPECT_EQ(lightPixels(*drawn, left - 36, left - 8, top, bottom), 0);

  // Chinese, Japanese and Korean letters, and letters no face has (which keep the box).
  const auto fieldPixels = [&](const std::string& name)
  {
    typeInto("multiplayer-login", "textFieldUsername", name);
    frame();
    testsupport::Frame drawn = picture("multiplayer-login-name");
    std::vector<unsigned char> crop;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < left + 120; ++x)
        crop.insert(crop.end(), drawn.at(x, y), drawn.at(x, y) + 3);
    return crop;
  };
  const std::vector<unsigned char> boxes = fieldPixels("\U000F0000\U000F0000\U000F0000");
  const std::vector<unsigned char> chinese = fieldPixels("\u738B\u5C0F\u660E");
  const std::vector<unsigned char> japanese = fieldPixels("\u3055\u304F\u3089");
  const std::vector<unsigned char> korean = fieldPixels("\uAE40\uCCA0\uC218");
  EXPECT_NE(chinese, boxes);
  EXPECT_NE(japanese, boxes);
  EXPECT_NE(korean, boxes);
  EXPECT_NE(chinese, japanese);
  EXPECT_NE(korean, chinese);
  // The Korean name is drawn in ink, not left out.
  EXPECT_GT(std::count_if(korean.begin(), korean.end(), [](unsigned char c) { return c > 180; }), 60);
  typeInto("multiplayer-login", "textFieldUsername",
           "\u738B\u5C0F\u660E \u3055\u304F\u3089 \uAE40\uCCA0\uC218 \u30AB\u30BF\u30AB\u30CA");
  frame();
  EXPECT_EQ(user->readRenderer()->readLineCount(), 1);
  picture("multiplayer-login-cjk-name");
}

TEST_F(MultiplayerWindowsTest, TabWalksTheFieldsAndPasteReplacesTheFocusedOne)
{
  open("multiplayer-login");
  auto* user = dynamic_cast<engine::ui::TextField*>(control("multiplayer-login", "textFieldUsername"));
  auto* password = dynamic_cast<engine::ui::TextField*>(control("multiplayer-login", "textFieldPassword"));
  ASSERT_NE(user, nullptr);
  ASSERT_NE(password, nullptr);
  auto* login = dynamic_cast<wincontrollers::LogInController*>(windows->findController("multiplayer-login"));
  ASSERT_NE(login, nullptr);
  // Nothing focused: Tab does nothing.
  login->moveFocus(false);
  tapControl("multiplayer-login", "textFieldUsername");
  typeInto("multiplayer-login", "textFieldUsername", "ann");
  platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Character, 0, 9});
  frame();
  engine::TextInputDispatcher::singleton()->deliverText("x", 1);
  frame();
  EXPECT_EQ(password->readText(), "x") << "Tab moved the keyboard to the password";
  platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Character, 0, 9});
  frame();
  engine::TextInputDispatcher::singleton()->deliverText("y", 1);
  frame();
  EXPECT_EQ(user->readText(), "anny") << "Tab on the last field wraps to the first";

  // Cmd+V: an empty pasteboard leaves the focused field; a text replaces its whole content.
  const auto pressCmdV = [this]
  {
    using platform::uikit::KeyReport;
    for (const KeyReport& report :
         {KeyReport{KeyReport::Kind::Press, kHyperKey, 0}, KeyReport{KeyReport::Kind::Press, kVKey, 0},
          KeyReport{KeyReport::Kind::Release, kVKey, 0}, KeyReport{KeyReport::Kind::Release, kHyperKey, 0}})
    {
      platform::uikit::pushScriptedKey(report);
      frame();
    }
  };
  platform::uikit::setScriptedPasteboardString("");
  pressCmdV();
  EXPECT_EQ(user->readText(), "anny");
  platform::uikit::setScriptedPasteboardString("pasted-name");
  pressCmdV();
  EXPECT_EQ(user->readText(), "pasted-name");
  EXPECT_EQ(password->readText(), "x");
}

TEST_F(MultiplayerWindowsTest, PlayingAGameWithoutAServerStateOpensTheBriefing)
{
  acceptBobsRidgeChallenge();
  ASSERT_FALSE(HasFatalFailure());
  tapStatus(2);
  ASSERT_TRUE(settled());
  frame();
  ASSERT_EQ(rows("listChallenges", {"textChallengeScenario"}).size(), 1u);
  // The server offers no way to remove a game: no row offers a button that would do nothing.
  EXPECT_FALSE(isShown("multiplayer", "btnDelete"));
  tapControl("multiplayer", "btnPlay");
  ASSERT_TRUE(framesUntil([this] { return windows->isWindowOpen("scenario-briefing"); }));
  ASSERT_NE(client->loadedChallenge(), nullptr);
  EXPECT_EQ(client->loadedChallenge()->id(), "c1");
  // No state was asked for: the first player starts the game from the briefing.
  for (const LocalHttpRequest& request : server.requests())
  {
    EXPECT_EQ(request.target.find("GameChallenge/download"), std::string::npos) << request.target;
  }
}

// The server publishes its list of game files again (other bytes, another checksum) after the lobby's
// My Turn list arrived: Play goes by the current checksum, which the listing it asks for brings, and
// the game starts. Where an accepted challenge went is told until the player looks at another list.
TEST_F(MultiplayerWindowsTest, PlayAfterTheServerRepublishesItsListOfGameFilesStartsTheGame)
{
  acceptBobsRidgeChallenge();
  ASSERT_FALSE(HasFatalFailure());
  frame();
  EXPECT_EQ(lobby()->statusIndex(), 2);
  EXPECT_EQ(lobby()->shownMessage(), "Challenge accepted: the game is under \"My Turn\"");
  tapStatus(3);
  ASSERT_TRUE(settled());
  EXPECT_EQ(lobby()->shownMessage(), "") << "told for the list the player has left";
  tapStatus(2);
  ASSERT_TRUE(settled());
  frame();
  ASSERT_EQ(rows("listChallenges", {"textChallengeScenario"}).size(), 1u);

  // The same files, published again as other bytes (listed the other way round).
  std::vector<state::ContentHashEntry> entries = state::ContentHash("data/" + kRidgeScenario).entries();
  ASSERT_GT(entries.size(), 1u);
  std::reverse(entries.begin(), entries.end());
  const std::string again = testsupport::publishedContentList(entries, true);
  const std::string scratch = writable.path("published-again.bin");
  std::ofstream(scratch, std::ios::binary) << again;
  const std::string version = mod->multiplayerVersion().toString();
  server.setVersionFile(version, again);
  server.setVersionCheck(version, state::ContentHash::hashFile(scratch));

  tapControl("multiplayer", "btnPlay");
  ASSERT_TRUE(framesUntil([this] { return windows->isWindowOpen("scenario-briefing"); }))
      << (lobby() != nullptr ? lobby()->shownMessage() : "");
  EXPECT_EQ(client->loadedChallenge()->id(), "c1");
}

TEST_F(MultiplayerWindowsTest, IssuingAChallengeAndPlayingTheGameItBecame)
{
  // The opening state that the server will hold once the challenge is accepted.
  ASSERT_TRUE(battle->start(battletest::RIDGE, DIE));
  std::string opening = battle->writeState();
  battle->game().closeGame();
  const std::string localSides = R"("netSides":{})";
  const std::size_t at = opening.find(localSides);
  ASSERT_NE(at, std::string::npos);
  opening.replace(at, localSides.size(), R"("netSides":{"0":"ann","1":"bob"},"netInstanceID":"c1")");
  // The server holds states in the compressed form the session uploads.
  const std::optional<std::string> compressed = state::compressState(opening);
  ASSERT_TRUE(compressed.has_value());
  windows->closeAllWindows();
  frame();
  config->setString("username", "ann");
  passwords().savePassword("ann", kAnnPassword);
  open("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
  ASSERT_TRUE(settled());

  tapControl("multiplayer", "btnNewChallenge");
  ASSERT_TRUE(isShown("multiplayer", "imgIssueChallengeBackground"));
  wincontrollers::IssueChallengeView* view = lobby()->issueChallengeView();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->scenarioPaths().empty());
  // Issuing before a scenario is chosen sends nothing.
  const std::size_t before = server.requests().size();
  tapControl("multiplayer", "btnIssue");
  EXPECT_EQ(server.requests().size(), before);
  int ridgeRow = -1;
  for (std::size_t i = 0; i < view->scenarioPaths().size(); ++i)
  {
    if (view->scenarioPaths()[i].ends_with(kRidgeScenario))
    {
      ridgeRow = static_cast<int>(i);
    }
  }
  ASSERT_GE(ridgeRow, 0);
  tapRow("multiplayer", "listScenarios", ridgeRow);
  EXPECT_EQ(rows("listChallengerSide", {"textChallengerSide"}).size(), 2u);
  picture("multiplayer-issue-challenge");
  server.nameNextChallenge("c1");
  tapControl("multiplayer", "btnIssue");
  ASSERT_TRUE(settled());
  ASSERT_TRUE(settled());
  frame();
  EXPECT_FALSE(isShown("multiplayer", "imgIssueChallengeBackground"));
  EXPECT_EQ(lobby()->statusIndex(), 1);
  ASSERT_EQ(rows("listChallenges", {"textChallengeScenario"}),
            std::vector<std::string>{"Skirmish on the Ridge"});
  const std::optional<testsupport::FakeMultiplayerServer::ServerChallenge> issued = server.challenge("c1");
  ASSERT_TRUE(issued.has_value());
  EXPECT_EQ(issued->scenarioPath, kRidgeScenario);
  EXPECT_EQ(issued->challengerSlot, 0);

  // Bob accepts; the server holds the opening state; it is ann's turn.
  bool joined = false;
  bob->logIn("bob", kBobPassword, mod->multiplayerVersion(),
             [&](bool ok, bool)
             {
               ASSERT_TRUE(ok);
               bob->listChallenges(
                   [&]
                   {
                     ASSERT_EQ(bob->openChallengeCount(), 1u);
                     bob->joinChallenge(*bob->openChallenge(0), [&] { joined = true; });
                   },
                   net::ServerChallengeStage::Pregame);
             });
  ASSERT_TRUE(framesUntil([&] { return joined; }));
  server.setState("c1", *compressed);

  // Without the content version on this machine it is downloaded first; then the state is loaded.
  publishVersion(true);
  tapStatus(2);
  ASSERT_TRUE(settled());
  frame();
  ASSERT_EQ(rows("listChallenges", {"textChallengeScenario", "textChallengeOpponent"}),
            std::vector<std::string>{"Skirmish on the Ridge|bob"});
  EXPECT_EQ(caption("btnPlay"), "Play");
  tapControl("multiplayer", "btnPlay");
  ASSERT_TRUE(
      framesUntil([this] { return !log.at(LOG_LEVEL_INFO).empty() && battle->game().world() != nullptr; }));
  EXPECT_TRUE(std::filesystem::exists(z2d::utils::libraryDirectory() + "versions/v" +
                                      mod->multiplayerVersion().toString() + ".bin"));
  const std::vector<std::string> loaded = log.at(LOG_LEVEL_INFO);
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), "Loaded multiplayer state, success=1"), loaded.end());
  // The first turn plays on from the downloaded state, the computer standing in for ann (the AI test
  // mode, switched on when the test battle first started); its end uploads the turn and hands the game
  // to bob.
  ASSERT_TRUE(battle->game().players.aiTestMode());
  ASSERT_TRUE(framesUntil(
      [this]
      {
        battle->playToEnd(battle->frames() + 1);
        return server.challenge("c1")->uploads > 0;
      },
      6000));
  EXPECT_EQ(server.challenge("c1")->phasingSlot, 1);
  EXPECT_NE(battle->game().world(), nullptr);
  expectNoSecretShown();
}

// A finished game viewed from Results loads its last state and says how it ended.
TEST_F(MultiplayerWindowsTest, AFinishedGameViewedFromResultsSaysHowItEnded)
{
  ASSERT_TRUE(battle->start(battletest::RIDGE, DIE));
  std::string last = battle->writeState();
  battle->game().closeGame();
  const std::string localSides = R"("netSides":{})";
  const std::size_t at = last.find(localSides);
  ASSERT_NE(at, std::string::npos);
  last.replace(at, localSides.size(), R"("netSides":{"0":"bob","1":"ann"},"netInstanceID":"r1")");
  testsupport::FakeMultiplayerServer::ServerChallenge finished;
  finished.id = "r1";
  finished.scenarioPath = kRidgeScenario;
  finished.stage = 2;
  finished.winnerSlot = 1;
  finished.version = mod->multiplayerVersion().toString();
  finished.users = {"bob", "ann"};
  finished.state = *state::compressState(last);
  server.addChallenge(finished);
  windows->closeAllWindows();
  frame();
  config->setString("username", "ann");
  passwords().savePassword("ann", kAnnPassword);
  open("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
  tapStatus(4);
  ASSERT_TRUE(settled());
  frame();
  ASSERT_EQ(rows("listResults", {"textResultScenario", "textResultOpponent", "textResult"}),
            std::vector<std::string>{"Skirmish on the Ridge|bob|Victory"});
  tapRow("multiplayer", "listResults", 0);
  tapControl("multiplayer", "btnPlay");
  ASSERT_TRUE(framesUntil([this] { return windows->isWindowOpen("message"); }));
  EXPECT_NE(battle->game().world(), nullptr);
  EXPECT_EQ(textOf("message", "windowTitle"), "Game over");
  EXPECT_EQ(textOf("message", "windowText"), "This game against bob is over: Victory");
  picture("multiplayer-finished-game");
}

// Ann kept turns of four games that moved on without them: three games went on on the server and one
// ended. The log-in tells of each, and the lobby's message holds every notice to its last word at
// 1024x768: its text is as tall as its laid-out lines, every letter is drawn, and the wheel brings the
// last line into the message's view.
TEST_F(MultiplayerWindowsTest, EveryNoticeOfALogInIsShownWholeInTheLobby)
{
  const std::vector<std::string> ids = {"g1", "g2", "g3", "g4"};
  for (const std::string& id : ids)
  {
    testsupport::FakeMultiplayerServer::ServerChallenge game;
    game.id = id;
    game.scenarioPath = kRidgeScenario;
    game.stage = id == "g4" ? 2 : 1;
    game.winnerSlot = id == "g4" ? 0 : -1;
    game.phasingSlot = 1;
    game.turnNumber = 7;
    game.version = mod->multiplayerVersion().toString();
    game.users = {"ann", "bob"};
    game.state = "bob's turn 7";
    server.addChallenge(game);
    net::UnsentRecord record;
    record.userName = "ann";
    net::UnsentTurn turn;
    turn.phasingSlot = 1;
    turn.turnNumber = 4;
    turn.stepIndex = 11;
    turn.state = "ann's turn 4";
    turn.playedFrom = net::GamePosition{0, 4, true};
    record.turn = turn;
    core::savedGamesDirectory();
    std::ofstream(core::savedGamePath(net::unsentFileName(id)), std::ios::binary) << net::writeUnsent(record);
  }
  windows->closeAllWindows();
  frame();
  config->setString("username", "ann");
  passwords().savePassword("ann", kAnnPassword);
  open("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
  ASSERT_TRUE(settled());
  ASSERT_TRUE(framesUntil([this] { return client->ordersNoticeCount() == 4u; }));
  ASSERT_TRUE(framesUntil([this] { return lobby()->shownMessage() == client->ordersNotice(); }))
      << lobby()->shownMessage();
  frame();
  frame();
  for (const std::string& id : ids)
  {
    EXPECT_TRUE(std::filesystem::exists(core::savedGamePath(net::unsentFileName(id)) + ".older")) << id;
  }
  const std::string& said = lobby()->shownMessage();
  EXPECT_NE(said.find("the game on the server is over. It is kept aside."), std::string::npos) << said;
  EXPECT_EQ(said.substr(said.size() - std::string("It is kept aside.").size()), "It is kept aside.");

  auto* text = dynamic_cast<engine::ui::Text*>(control("multiplayer", "textLobbyMessage"));
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(text->readVisibility());
  const engine::Label* label = text->readLabel();
  ASSERT_NE(label, nullptr);
  // Four notices of about three lines each: far more lines than the message's place under the lists.
  ASSERT_GT(label->readLineCount(), 8);
  EXPECT_GE(text->readContentExtent().height + 0.5f,
            label->readLineHeight() * static_cast<float>(label->readLineCount()));
  for (const float width : label->readLineWidths())
  {
    EXPECT_LE(width, text->readContentExtent().width);
  }
  // Every letter of the message is drawn, none cut off below the text.
  std::size_t drawn = 0;
  for (const engine::Label::LetterRecord& letter : label->readLetterRecords())
  {
    drawn += letter.drawn ? 1u : 0u;
  }
  std::size_t ink = 0;
  for (const char c : said)
  {
    ink += c != ' ' && c != '\n' ? 1u : 0u;
  }
  EXPECT_GE(drawn, ink);
  picture("multiplayer-lobby-notices");

  // The message stands in a view inside the window; the wheel over it brings its last line in.
  engine::Node* view = control("multiplayer", "scrollLobbyMessage");
  ASSERT_NE(view, nullptr);
  const engine::Vector2F viewBottom = view->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
  const engine::Vector2F viewTop = view->mapLocalToWorld(
      engine::Vector2F(view->readContentExtent().width, view->readContentExtent().height));
  EXPECT_GE(viewBottom.y, 0.0f);
  EXPECT_LE(viewTop.y, static_cast<float>(kHeight));
  const auto textTop = [&]
  { return text->mapLocalToWorld(engine::Vector2F(0.0f, text->readContentExtent().height)).y; };
  const auto textBottom = [&] { return text->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f)).y; };
  EXPECT_NEAR(textTop(), viewTop.y, 0.5f) << "the first line shows first";
  const engine::Vector2F middle((viewBottom.x + viewTop.x) / 2.0f, (viewBottom.y + viewTop.y) / 2.0f);
  // Its bar shows that it goes on below; a wheel notch over it (as the input hands it on: a notch, and
  // four points with the default sensitivity) moves it three of its lines, and the bar with it.
  auto* scroll = dynamic_cast<engine::ui::ScrollView*>(view);
  ASSERT_NE(scroll, nullptr);
  ASSERT_NE(scroll->verticalBar(), nullptr);
  EXPECT_TRUE(scroll->verticalBar()->readVisibility());
  EXPECT_GT(scroll->verticalBar()->drawnOpacity(), 100);
  const float barAtTop = scroll->verticalBar()->readPositionY();
  EXPECT_TRUE(windows->handleWheel(middle, 1.0f, engine::Vector2F(0.0f, 4.0f)));
  frame();
  EXPECT_NEAR(textTop() - viewTop.y, 3.0f * label->readLineHeight(), 0.5f);
  EXPECT_LT(scroll->verticalBar()->readPositionY(), barAtTop);
  picture("multiplayer-lobby-notices-a-notch-down");
  EXPECT_TRUE(windows->handleWheel(middle, -1.0f, engine::Vector2F(0.0f, -4.0f)));
  frame();
  EXPECT_NEAR(textTop(), viewTop.y, 0.5f);
  EXPECT_TRUE(windows->handleScroll(middle, engine::Vector2F(0.0f, 100000.0f)));
  frame();
  EXPECT_NEAR(textBottom(), viewBottom.y, 0.5f) << "the last line shows";
  picture("multiplayer-lobby-notices-scrolled");
  EXPECT_TRUE(windows->handleScroll(middle, engine::Vector2F(0.0f, -100000.0f)));
  frame();
  EXPECT_NEAR(textTop(), viewTop.y, 0.5f);
}

TEST_F(MultiplayerWindowsTest, ContentThatDoesNotMatchTheVersionStopsTheGameBeforeItStarts)
{
  ASSERT_NO_FATAL_FAILURE(playBobsRidgeChallenge([this] { publishVersion(false); }));
  const auto contentWarnings = [this]
  {
    // The sample mod has no side flags yet: the lobby's missing-frame warnings are not this test's.
    std::vector<std::string> found;
    for (const std::string& warning : log.warnings())
    {
      if (warning.rfind("Missing frame", 0) != 0)
      {
        found.push_back(warning);
      }
    }
    return found;
  };
  ASSERT_TRUE(framesUntil([&] { return !contentWarnings().empty(); }));
  const std::vector<std::string> warnings = contentWarnings();
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0], "Can't continue game: local files do not match those expected for v" +
                             mod->multiplayerVersion().toString());
  EXPECT_EQ(warnings[1].rfind("  Difference: ", 0), 0u);
  EXPECT_EQ(battle->game().world(), nullptr);
  EXPECT_TRUE(windows->isWindowOpen("multiplayer"));
}

// The server's list of game files does not read as a list (its checksum is the server's own): the player
// is told the list is the server's and damaged, not that the game files differ.
TEST_F(MultiplayerWindowsTest, ADamagedListOfGameFilesIsSaidToBeTheServers)
{
  ASSERT_NO_FATAL_FAILURE(
      playBobsRidgeChallenge([this] { publishVersionBytes("<html>not a list of game files</html>"); }));
  const std::string version = mod->multiplayerVersion().toString();
  const std::string said =
      "Can't continue game: the server's list of game files for v" + version + " is damaged";
  ASSERT_TRUE(framesUntil([&] { return lobby()->shownMessage() == said; })) << lobby()->shownMessage();
  const std::vector<std::string> warnings = log.warnings();
  EXPECT_NE(std::find(warnings.begin(), warnings.end(), said), warnings.end());
  for (const std::string& warning : warnings)
  {
    EXPECT_EQ(warning.find("Difference"), std::string::npos) << warning;
    EXPECT_EQ(warning.find("local files do not match"), std::string::npos) << warning;
  }
  EXPECT_EQ(battle->game().world(), nullptr);
  EXPECT_TRUE(windows->isWindowOpen("multiplayer"));
}

TEST_F(MultiplayerWindowsTest, AFailingServerIsReportedAndNothingLocalIsLost)
{
  struct Case
  {
    const char* name;
    std::function<std::optional<LocalHttpReply>(const LocalHttpRequest&)> login;
    // Only the server's own refusal blames the name or password.
    const char* warning;
  };
  const char* refused = "Unrecognised username or password, please try again";
  const char* unreachable = "Cannot reach the multiplayer server, please try again later";
  const Case cases[] = {
      {"refuses", [](const LocalHttpRequest&) { return reply(200, R"({"result":13,"sessionID":""})"); },
       refused},
      {"answers garbage", [](const LocalHttpRequest&) { return reply(200, "<html>Bad gateway {{{"); },
       "The multiplayer server's reply could not be read"},
      {"fails", [](const LocalHttpRequest&) { return reply(503, "busy"); }, unreachable},
      {"drops the connection",
       [](const LocalHttpRequest&)
       {
         LocalHttpReply cut;
         cut.raw = "HTTP/1.1 200 OK\r\nContent-Length: 400\r\n\r\n{\"result\":0,\"sessi";
         return std::optional<LocalHttpReply>(cut);
       },
       unreachable},
  };
  const std::string saved = core::savedGamePath("save_local_1.json");
  std::filesystem::create_directories(std::filesystem::path(saved).parent_path());
  std::ofstream(saved) << "{\"kept\":true}";
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    config->setString("username", "ann");
    passwords().savePassword("ann", kAnnPassword);
    server.setOverride(
        [&test](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
        {
          if (request.target.find("GameSession/login") != std::string::npos)
          {
            return test.login(request);
          }
          return std::nullopt;
        });
    windows->showWindow("multiplayer");
    ASSERT_TRUE(framesUntil([this] { return windows->isWindowOpen("multiplayer-login"); }));
    EXPECT_EQ(textOf("multiplayer-login", "textWarning"), test.warning);
    // The stored account, the saved game and the settings are as they were.
    EXPECT_EQ(fieldText("multiplayer-login", "textFieldUsername"), "ann");
    EXPECT_EQ(passwords().loadPassword("ann"), kAnnPassword);
    EXPECT_EQ(config->getString("username"), "ann");
    std::ifstream kept(saved);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"kept\":true}");
    windows->closeAllWindows();
    frame();
  }
  picture("multiplayer-login-server-failed");
  server.setOverride(nullptr);
  expectNoSecretShown();
}

TEST_F(MultiplayerWindowsTest, ASlowServerShowsTheSpinnerAndAnOldListStaysWhenARefreshFails)
{
  config->setString("username", "ann");
  passwords().savePassword("ann", kAnnPassword);
  bool issued = false;
  bob->logIn("bob", kBobPassword, mod->multiplayerVersion(),
             [&](bool, bool) { bob->issueChallenge(1, 0, kRidgeScenario, [&] { issued = true; }); });
  ASSERT_TRUE(framesUntil([&] { return issued; }));

  std::atomic<bool> hold{true};
  // The log-in is held longer than the lobby would wait for it in the program.
  client->setLobbyTimeouts(net::Client::LOBBY_CONNECT_SECONDS, 60);
  server.setOverride(
      [this, &hold](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (hold && request.target.find("GameSession/login") != std::string::npos)
        {
          server.waitForRelease();
        }
        return std::nullopt;
      });
  drawSpinnerFrames();
  open("multiplayer");
  ASSERT_NE(battle->game().frameSets.find("spinner/"), nullptr) << "the lobby's spinner found its animation";
  EXPECT_EQ(battle->game().frameSets.find("spinner/")->frameCount(), 12u);
  // Under a second: nothing shows; then the spinner fades in over half a second.
  for (int i = 0; i < 50; ++i)
  {
    frame();
  }
  ASSERT_NE(lobby(), nullptr);
  EXPECT_LT(lobby()->busyTime(), 1.0f);
  EXPECT_EQ(lobby()->spinnerOpacity(), 0);
  for (int i = 0; i < 25; ++i)
  {
    frame();
  }
  const float busy = lobby()->busyTime();
  ASSERT_GT(busy, 1.0f);
  ASSERT_LT(busy, 1.5f);
  EXPECT_EQ(lobby()->spinnerOpacity(), static_cast<int>(std::nearbyint((busy - 1.0f) * 510.0f)));
  for (int i = 0; i < 60; ++i)
  {
    frame();
  }
  EXPECT_EQ(lobby()->spinnerOpacity(), 255);
  // While the log-in waits, the spinner shows and goes round its animation.
  EXPECT_TRUE(isShown("multiplayer", "spriteSpinner"));
  expectGoingRound(spinnerFrames("multiplayer", 30));
  picture("multiplayer-lobby-waiting");
  hold = false;
  server.release();
  ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
  ASSERT_TRUE(settled());
  frame();
  EXPECT_EQ(lobby()->busyTime(), 0.0f);
  // The answer hides the spinner, which then stands still.
  EXPECT_FALSE(isShown("multiplayer", "spriteSpinner"));
  const int stopped = spinnerFrame("multiplayer");
  EXPECT_GE(stopped, 0);
  EXPECT_EQ(spinnerFrames("multiplayer", 10), std::vector<int>(10, stopped));
  ASSERT_EQ(rows("listChallenges", {"textChallengeScenario"}),
            std::vector<std::string>{"Skirmish on the Ridge"});

  // A refresh answered with garbage keeps the list as it was.
  server.setOverride(
      [](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (request.target.find("GameChallenge/list") != std::string::npos)
        {
          return reply(200, "not json at all");
        }
        return std::nullopt;
      });
  tapStatus(1);
  ASSERT_TRUE(settled());
  tapStatus(0);
  ASSERT_TRUE(settled());
  frame();
  EXPECT_EQ(rows("listChallenges", {"textChallengeScenario"}),
            std::vector<std::string>{"Skirmish on the Ridge"});
  server.setOverride(nullptr);
}

TEST_F(MultiplayerWindowsTest, TheRegistrationWindowsSpinnerPlaysUntilTheServerAnswers)
{
  std::atomic<bool> hold{true};
  server.setOverride(
      [this, &hold](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (hold && request.target.find("GameSession/register") != std::string::npos)
        {
          server.waitForRelease();
        }
        return std::nullopt;
      });
  drawSpinnerFrames();
  open("multiplayer-register");
  EXPECT_FALSE(isShown("multiplayer-register", "spriteSpinner"));
  typeInto("multiplayer-register", "textFieldUsername", "ann");
  typeInto("multiplayer-register", "textFieldEmail", "ann@example.org");
  typeInto("multiplayer-register", "textFieldPassword", "new-secret-9");
  typeInto("multiplayer-register", "textFieldConfirmPassword", "new-secret-9");
  tapControl("multiplayer-register", "btnRegister");
  ASSERT_TRUE(client->hasRequestInFlight());
  frame();
  EXPECT_TRUE(isShown("multiplayer-register", "spriteSpinner"));
  expectGoingRound(spinnerFrames("multiplayer-register", 30));
  picture("multiplayer-register-waiting");
  hold = false;
  server.release();
  ASSERT_TRUE(settled());
  frame();
  EXPECT_EQ(textOf("multiplayer-register", "textWarning"), "That user name is taken");
  EXPECT_FALSE(isShown("multiplayer-register", "spriteSpinner"));
  const int stopped = spinnerFrame("multiplayer-register");
  EXPECT_GE(stopped, 0);
  EXPECT_EQ(spinnerFrames("multiplayer-register", 10), std::vector<int>(10, stopped));
  server.setOverride(nullptr);
}

TEST_F(MultiplayerWindowsTest, LoggingOutReturnsToTheStartMenuAndTheNextLobbyAsksForALogIn)
{
  config->setString("username", "ann");
  passwords().savePassword("ann", kAnnPassword);
  open("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "btnLogOut"); }));
  ASSERT_TRUE(settled());
  tapControl("multiplayer", "btnLogOut");
  ASSERT_TRUE(framesUntil([this] { return windows->isWindowOpen("start-menu"); }));
  EXPECT_FALSE(windows->isWindowOpen("multiplayer"));
  windows->closeAllWindows();
  frame();
  const std::size_t before = server.requests().size();
  windows->showWindow("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return windows->isWindowOpen("multiplayer-login"); }, 10));
  ASSERT_TRUE(settled());
  std::vector<LocalHttpRequest> after = server.requests();
  after.erase(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(before));
  for (const LocalHttpRequest& request : after)
  {
    EXPECT_EQ(request.target.find("GameSession/login"), std::string::npos) << request.target;
  }
  EXPECT_EQ(fieldText("multiplayer-login", "textFieldPassword"), kAnnPassword);
}

TEST_F(MultiplayerWindowsTest, RepliesThatArriveAfterTheirWindowClosedReachNothing)
{
  std::atomic<bool> hold{true};
  server.setOverride(
      [this, &hold](const LocalHttpRequest& request) -> std::optional<LocalHttpReply>
      {
        if (hold && (request.target.find("GameSession/register") != std::string::npos ||
                     request.target.find("GameSession/login") != std::string::npos))
        {
          server.waitForRelease();
        }
        return std::nullopt;
      });
  // A registration under way when its window closes.
  open("multiplayer-register");
  typeInto("multiplayer-register", "textFieldUsername", "dan");
  typeInto("multiplayer-register", "textFieldEmail", "dan@example.org");
  typeInto("multiplayer-register", "textFieldPassword", "dan-secret-4");
  typeInto("multiplayer-register", "textFieldConfirmPassword", "dan-secret-4");
  tapControl("multiplayer-register", "btnRegister");
  ASSERT_TRUE(client->hasRequestInFlight());
  windows->closeAllWindows();
  frame();
  frame();
  // The lobby's log-in under way when the lobby closes.
  config->setString("username", "ann");
  passwords().savePassword("ann", kAnnPassword);
  open("multiplayer");
  windows->closeAllWindows();
  frame();
  frame();
  hold = false;
  server.release();
  ASSERT_TRUE(settled());
  for (int i = 0; i < 10; ++i)
  {
    frame();
  }
  EXPECT_FALSE(windows->isWindowOpen("multiplayer-login"));
  EXPECT_FALSE(windows->isWindowOpen("multiplayer"));
  server.setOverride(nullptr);
}

// Each request the lobby sends with a reply for the window: the window closes while the server holds
// the reply, and the reply, when it comes, reaches nothing (the windows' controllers are gone by then,
// so a reply that reached one would be read from freed memory under the sanitizers).
TEST_F(MultiplayerWindowsTest, EveryLobbyReplyThatComesAfterTheLobbyClosedReachesNothing)
{
  ASSERT_NO_FATAL_FAILURE(acceptBobsRidgeChallenge(
      [&]
      {
        server.setState("c1", "{}");
        publishVersion(true);
      }));
  const auto openLobby = [this]
  {
    if (!windows->isWindowOpen("multiplayer"))
    {
      open("multiplayer");
    }
    ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
    ASSERT_TRUE(settled());
    frame();
  };
  const auto showGamesInPlay = [&]
  {
    openLobby();
    tapStatus(wincontrollers::MultiplayerController::MyTurn);
    ASSERT_TRUE(settled());
    frame();
    ASSERT_EQ(rows("listChallenges", {"textChallengeScenario"}).size(), 1u);
  };
  const auto chooseRidge = [&]
  {
    openLobby();
    tapControl("multiplayer", "btnNewChallenge");
    wincontrollers::IssueChallengeView* view = lobby()->issueChallengeView();
    ASSERT_NE(view, nullptr);
    for (std::size_t i = 0; i < view->scenarioPaths().size(); ++i)
    {
      if (view->scenarioPaths()[i].ends_with(kRidgeScenario))
      {
        tapRow("multiplayer", "listScenarios", static_cast<int>(i));
        return;
      }
    }
    FAIL() << "no ridge scenario to issue";
  };
  const auto showSentChallenges = [&]
  {
    openLobby();
    tapStatus(wincontrollers::MultiplayerController::SentChallenges);
    ASSERT_TRUE(settled());
    frame();
    ASSERT_EQ(rows("listChallenges", {"textChallengeScenario"}).size(), 1u);
  };
  const auto bobIssues = [&]
  {
    bool issued = false;
    server.nameNextChallenge("c3");
    bob->issueChallenge(1, 0, kRidgeScenario, [&] { issued = true; });
    ASSERT_TRUE(framesUntil([&] { return issued; }));
    openLobby();
    ASSERT_EQ(rows("listChallenges", {"textChallengeScenario"}).size(), 1u);
  };
  const auto tap = [this](const char* button)
  { return [this, button] { tapControl("multiplayer", button); }; };
  struct Case
  {
    const char* name;
    const char* held;
    std::function<void()> reach;
    std::function<void()> ask;
  };
  const Case cases[] = {
      {"the open challenges the lobby lists as it opens", "GameChallenge/list",
       [this]
       {
         windows->closeAllWindows();
         frame();
       },
       [this] { open("multiplayer"); }},
      {"the games in play", "GameChallenge/list", openLobby,
       [this] { tapStatus(wincontrollers::MultiplayerController::MyTurn); }},
      {"the finished games", "GameChallenge/list", openLobby,
       [this] { tapStatus(wincontrollers::MultiplayerController::Results); }},
      {"the refresh that Play asks for", "GameChallenge/list", showGamesInPlay, tap("btnPlay")},
      {"the list of game files Play downloads", "GameVersion/download", showGamesInPlay, tap("btnPlay")},
      {"the state that opens the game", "GameChallenge/download", showGamesInPlay, tap("btnPlay")},
      {"a new challenge", "GameChallenge/issue", chooseRidge, tap("btnIssue")},
      {"the cancel of a sent challenge", "GameChallenge/cancel", showSentChallenges, tap("btnPlay")},
      {"the accept of an open challenge", "GameChallenge/join", bobIssues, tap("btnPlay")},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    if (test.reach)
    {
      ASSERT_NO_FATAL_FAILURE(test.reach());
    }
    battletest::HeldReplies held(server, test.held);
    held.arm();
    test.ask();
    ASSERT_TRUE(framesUntil([&] { return held.isHeld(); }));
    windows->closeAllWindows();
    frame();
    frame();
    ASSERT_EQ(lobby(), nullptr);
    held.release();
    ASSERT_TRUE(settled());
    framesUntil([] { return false; }, 10);
    EXPECT_FALSE(windows->isWindowOpen("multiplayer"));
    EXPECT_FALSE(windows->isWindowOpen("multiplayer-login"));
    EXPECT_FALSE(windows->isWindowOpen("scenario-briefing"));
    EXPECT_EQ(battle->game().world(), nullptr);
    EXPECT_EQ(client->loadedChallenge(), nullptr);
    for (const auto& [level, message] : log.messages())
    {
      EXPECT_EQ(message.find("Loaded multiplayer state"), std::string::npos) << message;
    }
  }
}

// A sent challenge of ann's on the ridge, as the server holds it from the start.
void addAnnsChallenge(testsupport::FakeMultiplayerServer& server, const std::string& id,
                      const std::string& version)
{
  testsupport::FakeMultiplayerServer::ServerChallenge challenge;
  challenge.id = id;
  challenge.scenarioPath = kRidgeScenario;
  challenge.version = version;
  challenge.users = {"ann", ""};
  server.addChallenge(challenge);
}

// Ann cancels a sent challenge and leaves the lobby while the cancel is on its way. The next lobby lists
// the challenge as being cancelled and offers nothing on it: a press of Cancel sends no second cancel,
// which the server that has carried out the first would refuse. When the answer comes the challenge
// leaves the list, and nothing is told.
TEST_F(MultiplayerWindowsTest, ACancelUnderWayWhenTheLobbyClosesIsNotOfferedAgainByTheNextLobby)
{
  config->setString("username", "ann");
  passwords().savePassword("ann", kAnnPassword);
  addAnnsChallenge(server, "s1", mod->multiplayerVersion().toString());
  open("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
  ASSERT_TRUE(settled());
  tapStatus(MultiplayerController::SentChallenges);
  ASSERT_TRUE(settled());
  frame();
  const std::vector<std::string> columns{"textChallengeScenario", "textLastUpdate"};
  ASSERT_EQ(rows("listChallenges", columns), std::vector<std::string>{"Skirmish on the Ridge|"});
  ASSERT_TRUE(isEnabled("multiplayer", "btnPlay"));

  battletest::HeldReplies held(server, "GameChallenge/cancel");
  held.arm();
  tapControl("multiplayer", "btnPlay");
  ASSERT_TRUE(framesUntil([&] { return held.isHeld(); }));
  frame();
  EXPECT_EQ(rows("listChallenges", columns),
            std::vector<std::string>{"Skirmish on the Ridge|Being cancelled"});
  EXPECT_FALSE(isEnabled("multiplayer", "btnPlay"));
  picture("multiplayer-being-cancelled");
  windows->closeAllWindows();
  frame();
  frame();

  open("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
  tapStatus(MultiplayerController::SentChallenges);
  frame();
  EXPECT_EQ(rows("listChallenges", columns),
            std::vector<std::string>{"Skirmish on the Ridge|Being cancelled"});
  EXPECT_FALSE(isEnabled("multiplayer", "btnPlay"));
  tapControl("multiplayer", "btnPlay");
  frame();
  held.release();
  ASSERT_TRUE(settled());
  framesUntil([] { return false; }, 10);
  const std::vector<LocalHttpRequest> requests = server.requests();
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                          [](const LocalHttpRequest& request)
                          { return request.target.find("GameChallenge/cancel") != std::string::npos; }),
            1)
      << "one cancel was sent";
  EXPECT_FALSE(server.challenge("s1").has_value());
  EXPECT_TRUE(rows("listChallenges", columns).empty());
  EXPECT_EQ(lobby()->shownMessage(), "");
  for (const auto& [level, message] : log.messages())
  {
    EXPECT_EQ(message.find("Could not cancel"), std::string::npos) << message;
  }
}

// A cancel or a new challenge whose answer does not come within the lobby's limit, or does not say what
// the server did: the listing asked after it does. What the server carried out is listed and told as no
// failure; what it refused, or did not carry out, is told.
TEST_F(MultiplayerWindowsTest, ACancelOrANewChallengeAnsweredLateIsToldAsTheServerCarriedItOut)
{
  config->setString("username", "ann");
  passwords().savePassword("ann", kAnnPassword);
  const std::string version = mod->multiplayerVersion().toString();
  addAnnsChallenge(server, "s1", version);
  addAnnsChallenge(server, "s2", version);
  open("multiplayer");
  ASSERT_TRUE(framesUntil([this] { return isShown("multiplayer", "textDisplayName"); }));
  ASSERT_TRUE(settled());
  // The lobby waits a second for an answer here, where the program waits a few.
  client->setLobbyTimeouts(net::Client::LOBBY_CONNECT_SECONDS, 1);
  const auto listsSent = [this](const std::string& id)
  {
    for (int64_t i = 0; client->sentChallenge(i) != nullptr; ++i)
    {
      if (client->sentChallenge(i)->id() == id)
      {
        return true;
      }
    }
    return false;
  };
  const auto cancelFirst = [this]
  {
    tapStatus(MultiplayerController::OpenChallenges);
    ASSERT_TRUE(settled());
    tapStatus(MultiplayerController::SentChallenges);
    ASSERT_TRUE(settled());
    frame();
    tapControl("multiplayer", "btnPlay");
  };
  const auto issueRidge = [this]
  {
    tapControl("multiplayer", "btnNewChallenge");
    wincontrollers::IssueChallengeView* view = lobby()->issueChallengeView();
    ASSERT_NE(view, nullptr);
    for (std::size_t i = 0; i < view->scenarioPaths().size(); ++i)
    {
      if (view->scenarioPaths()[i].ends_with(kRidgeScenario))
      {
        tapRow("multiplayer", "listScenarios", static_cast<int>(i));
        tapControl("multiplayer", "btnIssue");
        return;
      }
    }
    FAIL() << "no ridge scenario to issue";
  };
  using Held = battletest::HeldReplies::Held;
  const auto notReached = [](const LocalHttpRequest&) { return reply(503, ""); };
  struct Case
  {
    const char* name;
    // The challenge the case is about: the first sent one (a cancel), or the one the server names next.
    const char* id;
    const char* path;
    std::function<void()> ask;
    Held held;
    battletest::HeldReplies::Answer answer;
    bool listedAfter;
    const char* told;
  };
  const char* unreachable = "cannot reach the multiplayer server, please try again later";
  const std::string cannotCancel = std::string("Could not cancel the challenge: ") + unreachable;
  const std::string cannotIssue = std::string("Could not issue the challenge: ") + unreachable;
  const Case cases[] = {
      {"a cancel carried out and answered late", "s1", "GameChallenge/cancel", cancelFirst,
       Held::AfterCarryingOut, nullptr, false, ""},
      {"a cancel that did not reach the server", "s2", "GameChallenge/cancel", cancelFirst,
       Held::BeforeCarryingOut, notReached, true, cannotCancel.c_str()},
      {"a new challenge carried out and answered late", "n1", "GameChallenge/issue", issueRidge,
       Held::AfterCarryingOut, nullptr, true, ""},
      {"a new challenge refused", "n2", "GameChallenge/issue", issueRidge, Held::BeforeCarryingOut,
       [](const LocalHttpRequest&) { return reply(200, R"({"result":11})"); }, false,
       "Could not issue the challenge: the multiplayer server refused the request"},
      {"a new challenge that did not reach the server", "n3", "GameChallenge/issue", issueRidge,
       Held::BeforeCarryingOut, notReached, false, cannotIssue.c_str()},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.name);
    server.nameNextChallenge(test.id);
    battletest::HeldReplies held(server, test.path, test.answer, test.held);
    held.arm();
    ASSERT_NO_FATAL_FAILURE(test.ask());
    ASSERT_TRUE(framesUntil([&] { return held.isHeld(); }));
    // A late answer: the lobby has given it up, and asked for the listing, before it comes.
    if (test.answer == nullptr)
    {
      ASSERT_TRUE(settled());
      ASSERT_TRUE(framesUntil([this] { return !client->isLobbyRequestPending(); }));
    }
    held.release();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(framesUntil([this] { return !client->isLobbyRequestPending(); }));
    frame();
    EXPECT_EQ(listsSent(test.id), test.listedAfter);
    EXPECT_EQ(lobby()->shownMessage(), test.told);
    EXPECT_EQ(lobby()->statusIndex(), MultiplayerController::SentChallenges);
    EXPECT_EQ(rows("listChallenges", {"textChallengeScenario"}).size(), client->sentChallengeCount());
  }
}

TEST(LogInControllerTest, EmailAddressesAreTrimmedAndChecked)
{
  struct Case
  {
    const char* text;
    const char* valid;
  };
  for (const Case& test : {Case{" cat@example.org ", "cat@example.org"}, Case{"a.b+c@x-y.co", "a.b+c@x-y.co"},
                           Case{"cat@example", ""}, Case{"cat@example.abcdefg", ""},
                           Case{"cat example.org", ""}, Case{"", ""}, Case{"\t\n", ""}})
  {
    EXPECT_EQ(wincontrollers::LogInController::validateEmail(test.text), test.valid) << test.text;
  }
}

} // namespace
