// The older scores file: an XML document stored DES-encrypted, read once into the local scores
// when the newer file does not exist yet. Its key is not built into the program: it comes from the
// settings (the 32-character text from which the key is made).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace scores
{

// The medals of a result: score / maxScore x 3 in single precision, rounded to the nearest with ties
// to even, and kept within 0..3; a maxScore of 0 gives 0.
int32_t medalsFor(int32_t score, int32_t maxScore);

class ImportedScenarioScore
{
public:
  ImportedScenarioScore(std::string scenarioPath, std::string sideCode, int32_t score, int32_t maxScore,
                        int32_t greatestDifficulty);

  const std::string& scenarioPath() const { return scenarioPath_; }
  const std::string& sideCode() const { return sideCode_; }
  int32_t score() const { return score_; }
  int32_t maxScore() const { return maxScore_; }
  int32_t medalCount() const { return medalCount_; }
  int32_t greatestDifficulty() const { return greatestDifficulty_; }

private:
  std::string scenarioPath_;
  std::string sideCode_;
  int32_t score_;
  int32_t maxScore_;
  int32_t medalCount_;
  int32_t greatestDifficulty_;
};

// Reads the decrypted document: the alias, the scores and the achievement values. A document that
// breaks off or is malformed keeps the scores completed before the fault.
class LocalPlayerParser
{
public:
  LocalPlayerParser() = default;

  // False when the document is not well-formed (what was read before the fault stays).
  bool parseData(const std::string& data);

  const std::string& alias() const { return alias_; }
  const std::vector<ImportedScenarioScore>& scores() const { return scores_; }
  const std::map<std::string, int32_t>& achievementValues() const { return achievementValues_; }

  // The streaming parser's callbacks.
  void startElement(const char* name, const char** attributes);
  void endElement(const char* name);
  void characters(const char* text, int length);

private:
  std::string alias_;
  std::vector<ImportedScenarioScore> scores_;
  std::map<std::string, int32_t> achievementValues_;
  std::string currentScenarioName_;
  std::string currentScenarioSideCode_;
  std::string currentScenarioPoints_;
  std::string currentScenarioMaxPoints_;
  std::string currentScenarioGreatestDifficulty_;
  std::string text_;
  int state_ = 0;
};

class LocalScores
{
public:
  // Reads and decrypts the file with the key made from keyText. A file that cannot be read or
  // decrypted (no key set included) is logged and gives no scores.
  LocalScores(const std::string& path, const std::string& keyText);

  const std::vector<ImportedScenarioScore>& scores() const { return scores_; }

  // The DES key: each character of the 32-character text raised by its zero-based position.
  static std::string makeKey(const std::string& keyText);
  // DES (CBC, zero initialisation vector, PKCS#7 padding) under the first 8 bytes of the key. False
  // when the key is short, the provider is missing or the data does not decrypt.
  static bool decrypt(const std::string& key, const std::string& data, std::string& plain);
  static bool encrypt(const std::string& key, const std::string& plain, std::string& data);

  // The largest file read.
  static constexpr std::size_t MAX_FILE_SIZE = 16u << 20;

private:
  std::vector<ImportedScenarioScore> scores_;
};

} // namespace scores
