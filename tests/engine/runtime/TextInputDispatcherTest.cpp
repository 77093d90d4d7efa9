#include "engine/runtime/TextInputDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::IMEDelegate;
using engine::KeyboardNotice;
using engine::TextInputDispatcher;

// Records every call into one shared log as "<name>:<what>".
class Delegate : public IMEDelegate
{
public:
  Delegate(std::string name, std::vector<std::string>& log, bool canClaim = true, bool canRelease = true)
      : name(std::move(name)), log(log), canClaim(canClaim), canRelease(canRelease)
  {
  }

  bool canClaimTextInput() override { return canClaim; }
  bool canReleaseTextInput() override { return canRelease; }
  void didClaimTextInput() override
  {
    log.push_back(name + ":claimed");
    receiverSeenOnClaim = TextInputDispatcher::singleton()->readReceiver();
  }
  void didReleaseTextInput() override { log.push_back(name + ":released"); }
  void receiveText(const char* text, std::size_t length) override
  {
    log.push_back(name + ":text " + std::string(text, length));
  }
  void receiveDeleteBackward() override { log.push_back(name + ":delete"); }
  void noteKeyboardShowing(const KeyboardNotice&) override { log.push_back(name + ":showing"); }
  void noteKeyboardHidden(const KeyboardNotice&) override { log.push_back(name + ":hidden"); }

  std::string name;
  std::vector<std::string>& log;
  bool canClaim;
  bool canRelease;
  IMEDelegate* receiverSeenOnClaim = nullptr;
};

// A delegate that keeps every base answer.
class PlainDelegate : public IMEDelegate
{
};

TextInputDispatcher& dispatcher()
{
  return *TextInputDispatcher::singleton();
}

TEST(TextInputDispatcherTest, ClaimingMakesTheReceiverBeforeTheNoticeAndReclaimingIsQuiet)
{
  std::vector<std::string> log;
  Delegate a("a", log);
  EXPECT_TRUE(a.claimTextInput());
  EXPECT_EQ(dispatcher().readReceiver(), &a);
  EXPECT_EQ(a.receiverSeenOnClaim, &a);
  EXPECT_TRUE(a.claimTextInput());
  EXPECT_EQ(log, (std::vector<std::string>{"a:claimed"}));
  EXPECT_TRUE(a.releaseTextInput());
  EXPECT_EQ(dispatcher().readReceiver(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a:claimed", "a:released"}));
}

TEST(TextInputDispatcherTest, ClaimAgainstAnotherReceiver)
{
  struct Case
  {
    const char* name;
    bool holderLetsGo;
    bool claimantTakes;
    bool claimed;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"both agree", true, true, true, {"old:released", "new:claimed"}},
      {"the receiver refuses to let go", false, true, false, {}},
      {"the claimant refuses to take it", true, false, false, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    Delegate holder("old", log, true, c.holderLetsGo);
    Delegate claimant("new", log, c.claimantTakes, true);
    ASSERT_TRUE(holder.claimTextInput());
    log.clear();

    EXPECT_EQ(claimant.claimTextInput(), c.claimed);
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(dispatcher().readReceiver(), c.claimed ? static_cast<IMEDelegate*>(&claimant) : &holder);
    holder.canRelease = true;
    claimant.canRelease = true;
    dispatcher().readReceiver()->releaseTextInput();
  }
}

TEST(TextInputDispatcherTest, BaseAnswersNeverTakeInputAndAReceiverWithThemCannotLetGo)
{
  PlainDelegate plain;
  EXPECT_FALSE(plain.claimTextInput());
  EXPECT_EQ(dispatcher().readReceiver(), nullptr);

  std::vector<std::string> log;
  Delegate stubborn("s", log, true, false);
  ASSERT_TRUE(stubborn.claimTextInput());
  EXPECT_FALSE(stubborn.releaseTextInput());
  EXPECT_EQ(dispatcher().readReceiver(), &stubborn);
  stubborn.canRelease = true;
  EXPECT_TRUE(stubborn.releaseTextInput());
}

TEST(TextInputDispatcherTest, ReleaseByANonReceiverChangesNothing)
{
  std::vector<std::string> log;
  Delegate receiver("r", log);
  Delegate other("o", log);
  ASSERT_TRUE(receiver.claimTextInput());
  log.clear();
  EXPECT_FALSE(other.releaseTextInput());
  EXPECT_EQ(dispatcher().readReceiver(), &receiver);
  EXPECT_TRUE(log.empty());
  receiver.releaseTextInput();
}

TEST(TextInputDispatcherTest, TextGoesOnlyToTheReceiverWithItsLength)
{
  std::vector<std::string> log;
  Delegate a("a", log);
  Delegate b("b", log);
  dispatcher().deliverText("dropped", 7);
  ASSERT_TRUE(b.claimTextInput());
  log.clear();
  dispatcher().deliverText("hello world", 5);
  dispatcher().deliverText("ignored", 0);
  dispatcher().deliverText(nullptr, 3);
  dispatcher().deliverDeleteBackward();
  EXPECT_EQ(log, (std::vector<std::string>{"b:text hello", "b:delete"}));
  b.releaseTextInput();
}

TEST(TextInputDispatcherTest, KeyboardNoticesReachEveryDelegateNewestFirst)
{
  std::vector<std::string> log;
  Delegate first("first", log);
  Delegate second("second", log);
  {
    Delegate gone("gone", log);
  }
  const KeyboardNotice notice{};
  dispatcher().announceKeyboardShowing(notice);
  dispatcher().announceKeyboardHidden(notice);
  EXPECT_EQ(log,
            (std::vector<std::string>{"second:showing", "first:showing", "second:hidden", "first:hidden"}));
}

TEST(TextInputDispatcherTest, DestroyingTheReceiverDropsTextUntilAnotherClaims)
{
  std::vector<std::string> log;
  Delegate survivor("survivor", log);
  auto receiver = std::make_unique<Delegate>("doomed", log);
  ASSERT_TRUE(receiver->claimTextInput());
  IMEDelegate* doomed = receiver.get();
  receiver.reset();
  EXPECT_FALSE(dispatcher().isRegistered(doomed));
  EXPECT_EQ(dispatcher().readReceiver(), nullptr);
  dispatcher().deliverText("lost", 4);
  EXPECT_EQ(log, (std::vector<std::string>{"doomed:claimed"})) << "no release notice, no text";

  ASSERT_TRUE(survivor.claimTextInput());
  dispatcher().deliverText("kept", 4);
  EXPECT_EQ(log.back(), "survivor:text kept");
  survivor.releaseTextInput();
}

} // namespace
