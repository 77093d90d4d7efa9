/*
 * Turns a record of unsent steps into bytes and back. writeUnsent() appends the fields in a fixed
 * order, and readUnsent() takes them in that same order through a Reader, checking each length,
 * count and flag before using it. The first bad field refuses the whole record with a logged
 * reason, so a caller never gets half of one. A change to the layout has to be made on both sides,
 * with a new version so that older records still read.
 */
#include "game/net/UnsentSteps.h"

#include "game/core/log/Logger.h"

namespace net
{

namespace
{

constexpr char MAGIC[] = {'T', 'V', 'U', 'N'};
// Callers may read just that many bytes of a file before asking isUnsentRecord(), so the header's
// constant must match. The array has no terminating zero, which is why its length is passed along
// wherever it becomes a string.
static_assert(sizeof MAGIC == UNSENT_RECORD_MAGIC_BYTES);
constexpr uint8_t VERSION = 2;
// Version 1 records lack the position a turn was played from.
constexpr uint8_t FIRST_VERSION = 1;

void putInt(std::string& out, uint32_t value, int bytes)
{
  // Lowest byte first, whatever the machine's own order: 300 in 2 bytes becomes 0x2C, 0x01. Higher
  // bytes that do not fit are cut off, so the value must fit the width.
  for (int i = 0; i < bytes; ++i)
  {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// Reads the record's fields in order; the first that runs past the end or out of its range fails it.
class Reader
{
public:
  // Keeps a reference, so the string must outlive the reader.
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}

  bool take(uint32_t& value, int count)
  {
    // at_ never passes the end, so the subtraction cannot wrap; adding count to at_ instead could
    // overflow for a huge count. On failure the position stays where it was.
    if (bytes_.size() - at_ < static_cast<std::size_t>(count))
    {
      return false;
    }
    value = 0;
    for (int i = 0; i < count; ++i)
    {
      value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[at_ + static_cast<std::size_t>(i)]))
               << (8 * i);
    }
    at_ += static_cast<std::size_t>(count);
    return true;
  }
  bool takeSigned(int32_t& value)
  {
    uint32_t raw = 0;
    if (!take(raw, 4))
    {
      return false;
    }
    // Undoes the cast made in writing: a winnerSlot of -1 is stored as four 0xFF bytes and comes
    // back as -1.
    value = static_cast<int32_t>(raw);
    return true;
  }
  bool takeBytes(std::size_t count, std::string& out)
  {
    if (bytes_.size() - at_ < count)
    {
      return false;
    }
    out.assign(bytes_, at_, count);
    at_ += count;
    return true;
  }
  bool atEnd() const { return at_ == bytes_.size(); }

private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

std::optional<UnsentRecord> refuse(const char* what)
{
  // Gives readUnsent() its log line and its empty result in one return statement.
  logger_log(LOG_LEVEL_WARNING, "Unsent steps file refused: %s", what);
  return std::nullopt;
}

} // namespace

std::string writeUnsent(const UnsentRecord& record)
{
  // The limits are checked in reading, not here: a record with an empty user name or an oversized
  // step is written but later refused. With the user name "abc", no turn and no steps the result
  // is 4 + 1 + 2 + 3 + 1 + 4 = 15 bytes, and a step of 10 bytes adds 4 + 2 + 10.
  std::string out(MAGIC, sizeof MAGIC);
  out.push_back(static_cast<char>(VERSION));
  putInt(out, static_cast<uint32_t>(record.userName.size()), 2);
  out += record.userName;
  out.push_back(record.turn.has_value() ? 1 : 0);
  if (record.turn.has_value())
  {
    const UnsentTurn& turn = *record.turn;
    putInt(out, static_cast<uint32_t>(turn.phasingSlot), 4);
    putInt(out, static_cast<uint32_t>(turn.turnNumber), 4);
    putInt(out, static_cast<uint32_t>(turn.winnerSlot), 4);
    out.push_back(turn.draw ? 1 : 0);
    putInt(out, static_cast<uint32_t>(turn.stepIndex), 4);
    putInt(out, static_cast<uint32_t>(turn.state.size()), 4);
    out += turn.state;
    out.push_back(turn.playedFrom.has_value() ? 1 : 0);
    if (turn.playedFrom.has_value())
    {
      putInt(out, static_cast<uint32_t>(turn.playedFrom->phasingSlot), 4);
      putInt(out, static_cast<uint32_t>(turn.playedFrom->turnNumber), 4);
      out.push_back(turn.playedFrom->hasState ? 1 : 0);
    }
  }
  putInt(out, static_cast<uint32_t>(record.steps.size()), 4);
  for (const auto& [index, bytes] : record.steps)
  {
    putInt(out, static_cast<uint32_t>(index), 4);
    putInt(out, static_cast<uint32_t>(bytes.size()), 2);
    out.append(bytes.begin(), bytes.end());
  }
  return out;
}

bool isUnsentRecord(const std::string& bytes)
{
  // Looks at the opening bytes alone, so a damaged record or one of an unknown version still
  // counts as a record.
  return bytes.size() >= sizeof MAGIC && bytes.compare(0, sizeof MAGIC, MAGIC, sizeof MAGIC) == 0;
}

std::optional<UnsentRecord> readUnsent(const std::string& bytes)
{
  Reader in(bytes);
  std::string magic;
  uint32_t version = 0;
  uint32_t hasTurn = 0;
  if (!in.takeBytes(sizeof MAGIC, magic) || magic != std::string(MAGIC, sizeof MAGIC))
  {
    return refuse("not a record of unsent steps");
  }
  if (!in.take(version, 1) || version < FIRST_VERSION || version > VERSION)
  {
    return refuse("unknown version");
  }
  UnsentRecord record;
  uint32_t userLength = 0;
  // The length is checked before the bytes are taken, so a corrupt value cannot cause a large
  // copy.
  if (!in.take(userLength, 2) || userLength == 0 || userLength > MAX_UNSENT_USER_BYTES ||
      !in.takeBytes(userLength, record.userName))
  {
    return refuse("bad user name");
  }
  if (!in.take(hasTurn, 1) || hasTurn > 1)
  {
    return refuse("bad turn flag");
  }
  if (hasTurn == 1)
  {
    UnsentTurn turn;
    uint32_t draw = 0;
    uint32_t stateLength = 0;
    if (!in.takeSigned(turn.phasingSlot) || !in.takeSigned(turn.turnNumber) ||
        !in.takeSigned(turn.winnerSlot) || !in.take(draw, 1) || draw > 1 || !in.takeSigned(turn.stepIndex) ||
        !in.take(stateLength, 4))
    {
      return refuse("the turn is cut short or out of range");
    }
    if (stateLength == 0 || stateLength > MAX_UNSENT_STATE_BYTES || !in.takeBytes(stateLength, turn.state))
    {
      return refuse("the turn's state is empty, too long or cut short");
    }
    turn.draw = draw == 1;
    uint32_t hasPosition = 0;
    // Version 1 has no such flag: the test stops at the version, takes no byte and leaves
    // hasPosition 0, so playedFrom stays absent.
    if (version >= 2 && (!in.take(hasPosition, 1) || hasPosition > 1))
    {
      return refuse("bad position flag");
    }
    if (hasPosition == 1)
    {
      GamePosition from;
      uint32_t hasState = 0;
      if (!in.takeSigned(from.phasingSlot) || !in.takeSigned(from.turnNumber) || !in.take(hasState, 1) ||
          hasState > 1)
      {
        return refuse("the position of the turn is cut short or out of range");
      }
      from.hasState = hasState == 1;
      turn.playedFrom = from;
    }
    record.turn = std::move(turn);
  }
  uint32_t count = 0;
  // The count is only a loop limit and reserves no memory; a count larger than the data fails at
  // the first missing step.
  if (!in.take(count, 4) || count > MAX_UNSENT_STEPS)
  {
    return refuse("bad step count");
  }
  for (uint32_t i = 0; i < count; ++i)
  {
    int32_t index = 0;
    uint32_t length = 0;
    std::string step;
    // Order and duplicates of the indexes are not checked; the steps keep the order of the file.
    if (!in.takeSigned(index) || index < 0 || !in.take(length, 2) || length == 0 ||
        length > MAX_UNSENT_STEP_BYTES || !in.takeBytes(length, step))
    {
      return refuse("a step is cut short or out of range");
    }
    record.steps.emplace_back(index, std::vector<uint8_t>(step.begin(), step.end()));
  }
  // Left-over bytes mean that the lengths and the content disagree, so the record is refused even
  // though each field was readable.
  if (!in.atEnd())
  {
    return refuse("bytes after the last step");
  }
  return record;
}

} // namespace net
