/*
 * Turns an encrypted XML scores file into a list of score records. The LocalScores constructor
 * drives the work: it checks the key text, reads the file in bounded chunks, decrypts it and hands
 * the plain text to a LocalPlayerParser. Expat calls that parser back through three C functions,
 * and state_ tells it where it is: 0 outside, 1 in the alias, 2 in a score, 3 to 7 in one field of
 * a score. A record is added when its score element closes, so a later fault does not cost the
 * earlier ones.
 */
#include "game/scores/LegacyScores.h"

#include "game/core/log/Logger.h"

#include <expat.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>

namespace scores
{

int32_t medalsFor(int32_t score, int32_t maxScore)
{
  if (maxScore == 0)
  {
    return 0;
  }
  // 1 of 2 points gives 1.5, which rounds to 2 medals; 80 of 100 gives 2.4 and so 2.
  const float medals = std::nearbyint(static_cast<float>(score) / static_cast<float>(maxScore) * 3.0f);
  if (!(medals > 0.0f))
  {
    return 0;
  }
  // The bounds are applied while the value is still a float, so the cast only sees 0 to 3: 200 of
  // 100 points gives 6 and is cut to 3.
  return medals > 3.0f ? 3 : static_cast<int32_t>(medals);
}

ImportedScenarioScore::ImportedScenarioScore(std::string scenarioPath, std::string sideCode, int32_t score,
                                             int32_t maxScore, int32_t greatestDifficulty)
    : scenarioPath_(std::move(scenarioPath)), sideCode_(std::move(sideCode)), score_(score),
      maxScore_(maxScore), medalCount_(medalsFor(score, maxScore)), greatestDifficulty_(greatestDifficulty)
{
}

namespace
{

// The integer at the start of the text after white space, with an optional sign; 0 when there is
// none, and the nearest 32-bit value when it is larger.
int32_t legacyIntValue(const std::string& text)
{
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
  {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '-' || text[at] == '+'))
  {
    negative = text[at] == '-';
    ++at;
  }
  int64_t value = 0;
  // Stops at the first character that is not a digit, so "-12abc" gives -12.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
  {
    // The cap is one above INT32_MAX so that INT32_MIN can still be reached with a minus sign.
    // Capping at each digit also keeps value * 10 far from the 64-bit limit: "99999999999" stays
    // at 2147483648 and is clamped to 2147483647 below.
    value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t{INT32_MAX} + 1);
  }
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::string legacyTrimmed(const std::string& text)
{
  const char* space = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos)
  {
    return std::string();
  }
  // A first character was found, so the search from the end finds one too. For " 42 " first is 1
  // and the last match is 2, which gives a length of 2.
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Expat only knows plain functions; the user pointer is the parser object that parseData registers
// with XML_SetUserData.
void XMLCALL legacyStart(void* user, const XML_Char* name, const XML_Char** attributes)
{
  static_cast<LocalPlayerParser*>(user)->startElement(name, attributes);
}
void XMLCALL legacyEnd(void* user, const XML_Char* name)
{
  static_cast<LocalPlayerParser*>(user)->endElement(name);
}
void XMLCALL legacyCharacters(void* user, const XML_Char* text, int length)
{
  static_cast<LocalPlayerParser*>(user)->characters(text, length);
}

// The score elements in the order of the states 3 to 7.
constexpr const char* LEGACY_SCORE_ELEMENTS[] = {"scenariopath", "sidecode", "points", "maxpoints",
                                                 "greatestdifficulty"};

} // namespace

bool LocalPlayerParser::parseData(const std::string& data)
{
  state_ = 0;
  currentScenarioName_.clear();
  currentScenarioSideCode_.clear();
  currentScenarioPoints_.clear();
  currentScenarioGreatestDifficulty_.clear();
  text_.clear();
  scores_.clear();
  // Only saves reallocations; a document with more scores still grows the vector.
  scores_.reserve(30);
  achievementValues_.clear();

  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr)
  {
    return false;
  }
  XML_SetUserData(parser, this);
  XML_SetElementHandler(parser, legacyStart, legacyEnd);
  XML_SetCharacterDataHandler(parser, legacyCharacters);
  // No external entities are read; the parser's own amplification limit bounds what internal ones
  // may expand to.
  XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
  // The size is tested first because XML_Parse takes an int. The final 1 marks this as the last
  // piece, so a document that breaks off is an error. The callbacks run during this call, which is
  // why completed scores remain even when it fails.
  const bool parsed = data.size() <= INT_MAX &&
                      XML_Parse(parser, data.data(), static_cast<int>(data.size()), 1) == XML_STATUS_OK;
  if (!parsed)
  {
    logger_log(LOG_LEVEL_WARNING, "LocalPlayerParser: the legacy scores stop at line %lu: %s",
               static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
               XML_ErrorString(XML_GetErrorCode(parser)));
  }
  XML_ParserFree(parser);
  return parsed;
}

void LocalPlayerParser::startElement(const char* name, const char** attributes)
{
  // Checked before the state, so these elements count wherever they stand in the document. Without
  // both attributes the element is ignored, and a repeated n keeps the last value.
  if (std::strcmp(name, "avalue") == 0)
  {
    const char* n = nullptr;
    const char* v = nullptr;
    // Expat passes names and values alternately and ends the array with a null pointer.
    for (int i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
    {
      if (std::strcmp(attributes[i], "n") == 0)
      {
        n = attributes[i + 1];
      }
      else if (std::strcmp(attributes[i], "v") == 0)
      {
        v = attributes[i + 1];
      }
    }
    if (n != nullptr && v != nullptr)
    {
      achievementValues_[n] = legacyIntValue(v);
    }
  }
  if (state_ == 2)
  {
    for (int i = 0; i < 5; ++i)
    {
      if (std::strcmp(name, LEGACY_SCORE_ELEMENTS[i]) == 0)
      {
        // The position in the table gives the state: "points" is entry 2 and becomes state 5.
        // endElement subtracts 3 to get back to the entry, so the table and its fields array must
        // keep the same order.
        state_ = 3 + i;
      }
    }
  }
  else if (state_ == 0)
  {
    if (std::strcmp(name, "alias") == 0)
    {
      state_ = 1;
    }
    else if (std::strcmp(name, "score") == 0)
    {
      state_ = 2;
    }
  }
  // Happens for every element, so each field starts empty. An element nested inside a field also
  // drops the field's text before it.
  text_.clear();
}

void LocalPlayerParser::characters(const char* text, int length)
{
  if (state_ == 1 || (state_ >= 3 && state_ <= 7))
  {
    // Expat may deliver one run of text in several calls, so the pieces are joined here and used
    // only at the end tag.
    text_.append(text, static_cast<std::size_t>(length));
  }
}

void LocalPlayerParser::endElement(const char* name)
{
  if (state_ == 1 && std::strcmp(name, "alias") == 0)
  {
    alias_ = legacyTrimmed(text_);
    text_.clear();
    // The name must match the open element, so the end of an element nested in the alias does not
    // leave state 1.
    state_ = 0;
  }
  else if (state_ >= 3 && state_ <= 7 && std::strcmp(name, LEGACY_SCORE_ELEMENTS[state_ - 3]) == 0)
  {
    std::string* fields[] = {&currentScenarioName_, &currentScenarioSideCode_, &currentScenarioPoints_,
                             &currentScenarioMaxPoints_, &currentScenarioGreatestDifficulty_};
    *fields[state_ - 3] = legacyTrimmed(text_);
    text_.clear();
    state_ = 2;
  }
  else if (state_ == 2 && std::strcmp(name, "score") == 0)
  {
    // The fields are kept as text until here; a points text without a leading number becomes 0.
    scores_.emplace_back(currentScenarioName_, currentScenarioSideCode_,
                         legacyIntValue(currentScenarioPoints_), legacyIntValue(currentScenarioMaxPoints_),
                         legacyIntValue(currentScenarioGreatestDifficulty_));
    // Only these two start afresh: a score without the other elements takes the previous values.
    currentScenarioName_.clear();
    currentScenarioPoints_.clear();
    state_ = 0;
  }
}

std::string LocalScores::makeKey(const std::string& keyText)
{
  std::string key = keyText;
  for (std::size_t i = 0; i < key.size(); ++i)
  {
    // The sum wraps within a byte: 'A' at position 3 becomes 'D', and a byte of 255 at position 1
    // becomes 0.
    key[i] = static_cast<char>(static_cast<unsigned char>(key[i]) + i);
  }
  return key;
}

namespace
{

// DES lives in OpenSSL's legacy provider; it is loaded into a library context of our own so that the
// rest of the program keeps the default set of algorithms.
bool legacyDes(const std::string& key, const std::string& input, std::string& output, bool encrypting)
{
  // Cleared first, so the caller gets an empty output on every failure.
  output.clear();
  if (key.size() < 8 || input.size() > INT_MAX - 64)
  {
    return false;
  }
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  // Each step yields null when the one it depends on failed, so a single test of state covers the
  // whole chain.
  OSSL_PROVIDER* legacy = context == nullptr ? nullptr : OSSL_PROVIDER_load(context, "legacy");
  OSSL_PROVIDER* standard = context == nullptr ? nullptr : OSSL_PROVIDER_load(context, "default");
  EVP_CIPHER* cipher = legacy == nullptr ? nullptr : EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
  EVP_CIPHER_CTX* state = cipher == nullptr ? nullptr : EVP_CIPHER_CTX_new();
  bool done = false;
  if (state != nullptr)
  {
    const unsigned char iv[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Padding adds 1 to 8 bytes when encrypting, so 16 bytes of input become 24; the 16 spare
    // bytes leave room for that.
    std::string buffer(input.size() + 16, '\0');
    int length = 0;
    int last = 0;
    auto* out = reinterpret_cast<unsigned char*>(buffer.data());
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    // The final step checks the padding when decrypting, so input that is empty or not a multiple
    // of 8 bytes fails there.
    done = EVP_CipherInit_ex2(state, cipher, reinterpret_cast<const unsigned char*>(key.data()), iv,
                              encrypting ? 1 : 0, nullptr) == 1 &&
           EVP_CipherUpdate(state, out, &length, in, static_cast<int>(input.size())) == 1 &&
           EVP_CipherFinal_ex(state, out + length, &last) == 1;
    if (done)
    {
      buffer.resize(static_cast<std::size_t>(length + last));
      output = std::move(buffer);
    }
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING,
               "LocalScores: DES is not available (OpenSSL's legacy provider is missing).");
  }
  // Released in the reverse order of creation: the cipher comes from the provider, and the
  // provider belongs to the context. The free functions accept null, but the unload calls are
  // guarded.
  EVP_CIPHER_CTX_free(state);
  EVP_CIPHER_free(cipher);
  if (standard != nullptr)
  {
    OSSL_PROVIDER_unload(standard);
  }
  if (legacy != nullptr)
  {
    OSSL_PROVIDER_unload(legacy);
  }
  OSSL_LIB_CTX_free(context);
  return done;
}

} // namespace

bool LocalScores::decrypt(const std::string& key, const std::string& data, std::string& plain)
{
  return legacyDes(key, data, plain, false);
}

bool LocalScores::encrypt(const std::string& key, const std::string& plain, std::string& data)
{
  return legacyDes(key, plain, data, true);
}

LocalScores::LocalScores(const std::string& path, const std::string& keyText)
{
  if (keyText.size() != 32)
  {
    logger_log(LOG_LEVEL_WARNING,
               "LocalScores: no 32-character key is set for the legacy scores ('legacy-scores-key'); '%s' is "
               "not imported.",
               path.c_str());
    return;
  }
  std::ifstream file(path, std::ios::binary);
  std::string data;
  char chunk[65536];
  // The last, shorter read fails but still reports its bytes through gcount, so both are tested. A
  // file of 70000 bytes arrives as 65536 and then 4464.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
  {
    // Tested before the append, so data never grows beyond the limit; a file of exactly
    // MAX_FILE_SIZE bytes is still accepted.
    if (data.size() + static_cast<std::size_t>(file.gcount()) > MAX_FILE_SIZE)
    {
      logger_log(LOG_LEVEL_WARNING, "LocalScores: '%s' is larger than %zu bytes; it is not imported.",
                 path.c_str(), MAX_FILE_SIZE);
      return;
    }
    data.append(chunk, static_cast<std::size_t>(file.gcount()));
  }
  std::string plain;
  // A file that could not be opened leaves data empty and also ends here, since empty input does
  // not decrypt.
  if (!decrypt(makeKey(keyText), data, plain))
  {
    logger_log(LOG_LEVEL_WARNING, "LocalScores: '%s' could not be decrypted; no scores are imported.",
               path.c_str());
    return;
  }
  LocalPlayerParser parser;
  // The result is not needed: the parser has logged a fault itself, and the scores completed
  // before it are still taken.
  parser.parseData(plain);
  scores_ = parser.scores();
}

} // namespace scores
