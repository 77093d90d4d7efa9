#pragma once
// A multiplayer game as the server describes it, checked against the local copy of its scenario:
// its stage, turn and result, and its participant slots in the server's order, each with the user
// who holds it and the scenario side it plays. The store owns one record per challenge id; records
// keep their address until the store is cleared, so lists elsewhere may point at them.

#include "game/utils/VersionNumber.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace staticmodel
{
class CampaignList;
}

namespace net
{

enum class ServerChallengeStage : int32_t
{
  Pregame = 0,
  Playing = 1,
  Complete = 2
};

// "Pregame", "Playing", "Complete", "COUNT" for 0-3, else "[Unknown ServerChallengeStage]".
const char* serverChallengeStageName(int32_t stage);

struct ChallengeParticipant
{
  std::string userName;
  // The scenario side this slot plays.
  uint32_t sideIndex = 0;
};

class Challenge
{
public:
  // Slots beyond this are refused before anything is made for them: no scenario has more sides.
  static constexpr int32_t MAX_SIDE_COUNT = 64;
  // Ids travel in request paths and name files: longer ids, or other characters than letters,
  // digits, '-', '_' and '.', are refused.
  static constexpr std::size_t MAX_ID_LENGTH = 128;

  // Reads and checks one challenge object of the server; false, with a warning, when it is not
  // fit to keep (the record is then partly overwritten and must not be kept).
  bool read(const rapidjson::Value& value, const staticmodel::CampaignList& campaigns);

  const std::string& id() const { return id_; }
  const std::string& scenarioPath() const { return scenarioPath_; }
  int32_t turnNumber() const { return turnNumber_; }
  int64_t lastUpdate() const { return lastUpdate_; }
  bool hasGameState() const { return gameStateId != -1; }
  bool isDraw() const { return draw_; }
  int32_t sideCount() const { return sideCount_; }
  int32_t challengerSlot() const { return challengerSlot_; }
  int32_t phasingSlot() const { return phasingSlot_; }
  int32_t winnerSlot() const { return winnerSlot_; }
  // Absent when the record was never read.
  const std::optional<z2d::utils::VersionNumber>& version() const { return version_; }

  // The user in that slot; empty when the slot is out of range.
  std::string challengerName() const { return slotName(challengerSlot_); }
  std::string phasingPlayerName() const { return slotName(phasingSlot_); }
  std::string winnerName() const { return slotName(winnerSlot_); }
  // The scenario side of that slot; -1 when the slot is out of range.
  int32_t challengerSide() const { return slotSide(challengerSlot_); }
  int32_t phasingSide() const { return slotSide(phasingSlot_); }

  // The first slot that plays the side; -1 when none does.
  int32_t participantIndexOfSide(uint32_t side) const;
  // The user of the first slot that plays the side, or empty.
  std::string userNameOfSide(uint32_t side) const;
  // Appends the side of every slot, in slot order.
  void sides(std::vector<int32_t>& out) const;
  // The last named user other than the one given; empty when there is none.
  std::string opponentName(const std::string& ownName) const;

  // Set by read; the session and its tests also set them directly.
  ServerChallengeStage stage = ServerChallengeStage::Pregame;
  std::vector<ChallengeParticipant> participants;
  // The server's id of the game state it holds; -1 when it holds none.
  int64_t gameStateId = -1;

private:
  std::string slotName(int32_t slot) const;
  int32_t slotSide(int32_t slot) const;

  std::string id_;
  std::string scenarioPath_;
  int32_t challengerSlot_ = 0;
  int32_t phasingSlot_ = 0;
  int32_t sideCount_ = 0;
  int32_t turnNumber_ = 0;
  int32_t winnerSlot_ = -1;
  bool draw_ = false;
  int64_t lastUpdate_ = 0;
  std::optional<z2d::utils::VersionNumber> version_;
};

// True for an id fit for a request path and a file name (see Challenge::MAX_ID_LENGTH).
bool isSafeServerId(const std::string& id);

// "%d-%d-%dT%d:%d:%f..." read as UTC, the fraction dropped and any offset ignored; 0 when the text
// does not hold the six fields.
int64_t parseIsoTime(const std::string& text);

class ChallengeStore
{
public:
  // One list of a reply holds at most this many challenges: the lobby shows a handful, and a reply
  // of a hundred thousand would hold the main thread for seconds.
  static constexpr std::size_t MAX_LISTED_CHALLENGES = 1000;

  explicit ChallengeStore(const staticmodel::CampaignList& campaigns) : campaigns_(campaigns) {}
  ChallengeStore(const ChallengeStore&) = delete;
  ChallengeStore& operator=(const ChallengeStore&) = delete;

  // The challenges of a log-in reply: pregame ones to the first list, the others to the second;
  // complete ones are skipped.
  void readLoginChallenges(const rapidjson::Value& array, std::vector<Challenge*>& pregame,
                           std::vector<Challenge*>& running);
  // The challenges of a listing for one stage; records of another stage are skipped.
  void readChallengeList(const rapidjson::Value& array, ServerChallengeStage stage,
                         std::vector<Challenge*>& list);
  // Deletes every record; holders of pointers must have dropped them.
  void clear() { records_.clear(); }
  // Deletes every record but those named: what a newer listing replaced is no longer held.
  void keepOnly(const std::unordered_set<const Challenge*>& held);
  std::size_t size() const { return records_.size(); }
  Challenge* find(const std::string& id);
  const Challenge* find(const std::string& id) const;
  // The scenarios the challenges are checked against.
  const staticmodel::CampaignList& campaigns() const { return campaigns_; }

private:
  Challenge* keep(const Challenge& scratch);

  const staticmodel::CampaignList& campaigns_;
  std::unordered_map<std::string, std::unique_ptr<Challenge>> records_;
};

} // namespace net
