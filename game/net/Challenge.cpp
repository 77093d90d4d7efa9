/*
 * Turns the server's JSON for multiplayer games into checked records and keeps one record per id.
 * A store reads each entry of a reply into a scratch challenge; only one that passes the checks
 * and has a fitting stage is copied into the map, and the caller's list gets a pointer to the
 * stored record. Slots, the positions in the server's participant list, and scenario sides are two
 * numberings: reading links them through the local scenario, and the lookups translate between
 * them. Failed checks return false, so one bad entry costs only itself and the loop goes on.
 */
#include "game/net/Challenge.h"

#include "game/core/log/Logger.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/utils/JsonValueReaders.h"

#include <cstdio>
#include <ctime>
#include <set>

namespace net
{

namespace
{

// Lets a check log its reason and refuse in one return statement.
bool challengeFails(const char* message)
{
  logger_log(LOG_LEVEL_WARNING, "%s", message);
  return false;
}

// A path below "data/" that cannot leave it: relative, no "..", no backslashes or control bytes.
bool isSafeScenarioPath(const std::string& path)
{
  if (path.empty() || path.size() > 512 || path.front() == '/')
  {
    return false;
  }
  std::size_t start = 0;
  // The bound includes the size itself so that a trailing slash is caught: for "a/b/" the last
  // round starts at 4, gets an empty part and refuses. With "a/b" the start ends at 4, past the
  // size of 3, and the loop stops before substr could throw.
  while (start <= path.size())
  {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos)
    {
      end = path.size();
    }
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..")
    {
      return false;
    }
    start = end + 1;
  }
  for (const char c : path)
  {
    // Without the cast, bytes of 0x80 and up would be negative where char is signed, and non-ASCII
    // names would count as control bytes.
    if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':' || c == 0x7F)
    {
      return false;
    }
  }
  return true;
}

} // namespace

const char* serverChallengeStageName(int32_t stage)
{
  static const char* const names[] = {"Pregame", "Playing", "Complete", "COUNT"};
  if (stage < 0 || stage > 3)
  {
    return "[Unknown ServerChallengeStage]";
  }
  return names[stage];
}

bool isSafeServerId(const std::string& id)
{
  // Dots are allowed characters below, so the two names that mean a directory step have to be
  // refused as whole ids.
  if (id.empty() || id.size() > Challenge::MAX_ID_LENGTH || id == "." || id == "..")
  {
    return false;
  }
  for (const char c : id)
  {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain)
    {
      return false;
    }
  }
  return true;
}

int64_t parseIsoTime(const std::string& text)
{
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  float seconds = 0.0f;
  // A short match and the end-of-input result -1 both fall below 6. The text
  // "2024-03-05T10:20:30.75Z" fills all six fields and leaves the "Z" unread.
  if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%f", &year, &month, &day, &hour, &minute, &seconds) < 6)
  {
    return 0;
  }
  // The test on the seconds is negated because %f also accepts "nan": every comparison with it is
  // false, so it is refused before the cast to int.
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 24 ||
      minute < 0 || minute > 59 || !(seconds >= 0.0f && seconds < 62.0f))
  {
    return 0;
  }
  std::tm calendar{};
  calendar.tm_year = year - 1900;
  calendar.tm_mon = month - 1;
  calendar.tm_mday = day;
  calendar.tm_hour = hour;
  calendar.tm_min = minute;
  calendar.tm_sec = static_cast<int>(seconds);
  // timegm takes the fields as UTC, where mktime would apply the device's time zone. It also
  // carries over: hour 24 becomes midnight of the next day.
  return static_cast<int64_t>(timegm(&calendar));
}

bool Challenge::read(const rapidjson::Value& value, const staticmodel::CampaignList& campaigns)
{
  using namespace z2d::utils;
  if (!value.IsObject())
  {
    return false;
  }
  id_ = getJsonString(value, "id");
  scenarioPath_ = getJsonString(value, "scenarioPath");
  challengerSlot_ = getJsonInt(value, "challengerSideIndex", 0);
  phasingSlot_ = getJsonInt(value, "phasingSideIndex", 0);
  sideCount_ = getJsonInt(value, "sideCount", 0);
  const int32_t stageNumber = getJsonInt(value, "stage", 0);
  turnNumber_ = getJsonInt(value, "turnNumber", 0);
  lastUpdate_ = parseIsoTime(getJsonString(value, "lastUpdate"));
  winnerSlot_ = getJsonInt(value, "winnerSideIndex", -1);
  draw_ = getJsonBool(value, "draw", false);
  // HasMember comes first because operator[] asserts on a missing member. A value that is not a
  // 64-bit integer counts as absent, and -1 is what hasGameState takes for none.
  gameStateId =
      value.HasMember("gameStateId") && value["gameStateId"].IsInt64() ? value["gameStateId"].GetInt64() : -1;
  VersionNumber version;
  version.parse(getJsonString(value, "version"));
  version_ = version;

  // The id goes into request paths and file names, the stage into a switch.
  if (!isSafeServerId(id_))
  {
    return challengeFails("Challenge with an invalid id");
  }
  // Tested as a plain number before the cast, so the stage only takes one of its three enumerators
  // here.
  if (stageNumber < 0 || stageNumber > 2)
  {
    return challengeFails("Challenge with an invalid stage");
  }
  stage = static_cast<ServerChallengeStage>(stageNumber);
  if (sideCount_ < 0 || sideCount_ > MAX_SIDE_COUNT)
  {
    return challengeFails("Participant count/side count mismatch");
  }
  participants.resize(static_cast<std::size_t>(sideCount_));
  std::set<int32_t> seen;
  if (value.HasMember("participants") && value["participants"].IsArray())
  {
    for (const rapidjson::Value& entry : value["participants"].GetArray())
    {
      if (!entry.IsObject())
      {
        continue;
      }
      // The server's "sideIndex" is a slot number from 0 to the side count less one, not the
      // scenario side that ChallengeParticipant::sideIndex holds.
      const int32_t slot = getJsonInt(entry, "sideIndex", 0);
      if (slot < 0 || slot >= sideCount_)
      {
        return challengeFails("Participant with invalid side index");
      }
      seen.insert(slot);
      participants[static_cast<std::size_t>(slot)].userName = getJsonString(entry, "userName");
    }
  }
  // All slots in the set are in range, so its size equals the side count only when each slot was
  // named. With two sides, entries for 0 and 0 leave one element and are refused, as is a missing
  // participant list.
  if (seen.size() < static_cast<std::size_t>(sideCount_))
  {
    return challengeFails("Participants had duplicate side indexes");
  }
  // The scenario is read from the local data folder: a path that could leave it is refused like
  // a scenario that is not here.
  if (!isSafeScenarioPath(scenarioPath_))
  {
    return challengeFails("Side entity count/side count mismatch");
  }
  const staticmodel::ScenarioDetails details("data/" + scenarioPath_, campaigns);
  const std::vector<uint32_t>& sideNumbers = details.sideIndices();
  if (sideNumbers.size() != static_cast<std::size_t>(sideCount_))
  {
    return challengeFails("Side entity count/side count mismatch");
  }
  // The scenario's n-th side belongs to slot n: with side numbers 2 and 5, slot 1 plays side 5,
  // and participantIndexOfSide(5) gives 1.
  for (std::size_t slot = 0; slot < sideNumbers.size(); ++slot)
  {
    participants[slot].sideIndex = sideNumbers[slot];
  }
  // A challenge with no sides is refused here at the latest, since no slot is below 0.
  if (challengerSlot_ < 0 || challengerSlot_ >= sideCount_)
  {
    return challengeFails("Challenger side index out of range");
  }
  if (phasingSlot_ < 0 || phasingSlot_ >= sideCount_)
  {
    return challengeFails("Phasing side index out of range");
  }
  return true;
}

// The winner's slot is not range-checked when read, so an undecided game's -1 ends here as an
// empty name. The bound is the vector's size, because participants is public and can be set apart
// from the side count.
std::string Challenge::slotName(int32_t slot) const
{
  if (slot < 0 || static_cast<std::size_t>(slot) >= participants.size())
  {
    return std::string();
  }
  return participants[static_cast<std::size_t>(slot)].userName;
}

int32_t Challenge::slotSide(int32_t slot) const
{
  if (slot < 0 || static_cast<std::size_t>(slot) >= participants.size())
  {
    return -1;
  }
  return static_cast<int32_t>(participants[static_cast<std::size_t>(slot)].sideIndex);
}

int32_t Challenge::participantIndexOfSide(uint32_t side) const
{
  for (std::size_t i = 0; i < participants.size(); ++i)
  {
    if (participants[i].sideIndex == side)
    {
      return static_cast<int32_t>(i);
    }
  }
  return -1;
}

std::string Challenge::userNameOfSide(uint32_t side) const
{
  const int32_t index = participantIndexOfSide(side);
  return index < 0 ? std::string() : participants[static_cast<std::size_t>(index)].userName;
}

void Challenge::sides(std::vector<int32_t>& out) const
{
  for (const ChallengeParticipant& participant : participants)
  {
    out.push_back(static_cast<int32_t>(participant.sideIndex));
  }
}

// The loop runs to the end, so a later name replaces an earlier one: for slots A, B and C, asking
// as A gives C.
std::string Challenge::opponentName(const std::string& ownName) const
{
  std::string name;
  for (const ChallengeParticipant& participant : participants)
  {
    if (!participant.userName.empty() && participant.userName != ownName)
    {
      name = participant.userName;
    }
  }
  return name;
}

Challenge* ChallengeStore::find(const std::string& id)
{
  const auto found = records_.find(id);
  return found == records_.end() ? nullptr : found->second.get();
}

const Challenge* ChallengeStore::find(const std::string& id) const
{
  const auto found = records_.find(id);
  return found == records_.end() ? nullptr : found->second.get();
}

Challenge* ChallengeStore::keep(const Challenge& scratch)
{
  // operator[] adds a null pointer for a new id, which tells a first sight from an update. An
  // update assigns into the existing object, so pointers already held in lists stay valid and see
  // the new data.
  std::unique_ptr<Challenge>& record = records_[scratch.id()];
  if (record == nullptr)
  {
    record = std::make_unique<Challenge>(scratch);
  }
  else
  {
    *record = scratch;
  }
  return record.get();
}

// Matches by address, not by id; an empty set deletes everything. Pointers to records left out of
// the set dangle afterwards.
void ChallengeStore::keepOnly(const std::unordered_set<const Challenge*>& held)
{
  for (auto record = records_.begin(); record != records_.end();)
  {
    // Erasing invalidates the iterator, so the loop continues from the one erase returns.
    record = held.count(record->second.get()) != 0 ? std::next(record) : records_.erase(record);
  }
}

namespace
{

// The entries of a list that are read: the first MAX_LISTED_CHALLENGES, with a warning for the rest.
rapidjson::SizeType listedCount(const rapidjson::Value& array)
{
  // Size asserts on anything but an array, so callers test IsArray first.
  const rapidjson::SizeType size = array.Size();
  if (size > ChallengeStore::MAX_LISTED_CHALLENGES)
  {
    logger_log(LOG_LEVEL_WARNING, "A list of %u challenges was cut to its first %zu", size,
               ChallengeStore::MAX_LISTED_CHALLENGES);
    return static_cast<rapidjson::SizeType>(ChallengeStore::MAX_LISTED_CHALLENGES);
  }
  return size;
}

} // namespace

void ChallengeStore::readLoginChallenges(const rapidjson::Value& array, std::vector<Challenge*>& pregame,
                                         std::vector<Challenge*>& running)
{
  if (!array.IsArray())
  {
    return;
  }
  const rapidjson::SizeType count = listedCount(array);
  for (rapidjson::SizeType i = 0; i < count; ++i)
  {
    const rapidjson::Value& entry = array[i];
    // A fresh scratch for each entry keeps a failed read, which may stop halfway, from touching
    // the stored record of the same id.
    Challenge scratch;
    if (!scratch.read(entry, campaigns_))
    {
      continue;
    }
    if (scratch.stage == ServerChallengeStage::Complete)
    {
      logger_log(LOG_LEVEL_WARNING, "Received a Complete challenge as part of login response");
      continue;
    }
    Challenge* record = keep(scratch);
    (record->stage == ServerChallengeStage::Pregame ? pregame : running).push_back(record);
  }
}

void ChallengeStore::readChallengeList(const rapidjson::Value& array, ServerChallengeStage stage,
                                       std::vector<Challenge*>& list)
{
  if (!array.IsArray())
  {
    return;
  }
  const rapidjson::SizeType count = listedCount(array);
  for (rapidjson::SizeType i = 0; i < count; ++i)
  {
    const rapidjson::Value& entry = array[i];
    Challenge scratch;
    if (!scratch.read(entry, campaigns_))
    {
      continue;
    }
    // Tested before keep, so an entry of the wrong stage neither adds a record nor overwrites the
    // one stored under its id.
    if (scratch.stage != stage)
    {
      logger_log(LOG_LEVEL_WARNING, "Received a challenge at stage '%s' after requesting stage '%s'",
                 serverChallengeStageName(static_cast<int32_t>(scratch.stage)),
                 serverChallengeStageName(static_cast<int32_t>(stage)));
      continue;
    }
    list.push_back(keep(scratch));
  }
}

} // namespace net
