#include "game/utils/JsonFile.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/JsonNesting.h"
#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace z2d::utils
{
namespace
{

// One parse of a whole text: the parser's outcome and where the text holds its first NUL byte.
struct WholeTextParse
{
  engine::JsonNestingResult result;
  std::size_t nul = std::string::npos;

  bool ok() const { return result.ok() && nul == std::string::npos; }
};

WholeTextParse parseWholeText(rapidjson::Document& document, const std::string& text)
{
  // The parser takes a NUL byte for the end of the text; whatever follows one is content after
  // the document, which a whole-file read must refuse.
  WholeTextParse parse;
  parse.nul = text.find('\0');
  parse.result = engine::parseJsonDocument(document, text);
  return parse;
}

// Leaves the document null and logs the one warning of a text that did not parse; always false. The
// name is only made for this, so a read that goes through builds none.
bool refuseText(rapidjson::Document& document, const WholeTextParse& parse, const std::string& text,
                const std::string& readerName, const std::string& name, bool* tooDeep)
{
  const engine::JsonNestingResult& result = parse.result;
  document.SetNull();
  if (tooDeep != nullptr)
  {
    *tooDeep = result.tooDeep;
  }

  int line = 1;
  int column = 1;
  locateJsonError(text, result.ok() ? parse.nul : result.parse.Offset(), line, column);
  if (result.tooDeep)
  {
    logger_log(LOG_LEVEL_WARNING, "%s: Error parsing %s   line %d col %d", readerName.c_str(),
               engine::jsonNestingRefusal(name).c_str(), line, column);
    return false;
  }
  const int code =
      static_cast<int>(result.ok() ? rapidjson::kParseErrorDocumentRootNotSingular : result.parse.Code());
  logger_log(LOG_LEVEL_WARNING, "%s: Error parsing '%s': %d '%s'   line %d col %d", readerName.c_str(),
             name.c_str(), code, jsonParseErrorText(code), line, column);
  return false;
}

} // namespace

bool readJsonFile(rapidjson::Document& document, const std::string& fullPath, const std::string& readerName,
                  bool* tooDeep)
{
  if (tooDeep != nullptr)
  {
    *tooDeep = false;
  }
  if (fullPath.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "%s: cannot find '%s'", readerName.c_str(), fullPath.c_str());
    return false;
  }
  // A file that cannot be opened reads as empty text and so fails as "The document is empty.".
  const std::string text = readTextFile(fullPath);
  const WholeTextParse parse = parseWholeText(document, text);
  return parse.ok() || refuseText(document, parse, text, readerName, bundleRelativePath(fullPath), tooDeep);
}

bool parseJsonText(rapidjson::Document& document, const std::string& text, const std::string& readerName,
                   const std::string& name, bool* tooDeep)
{
  const WholeTextParse parse = parseWholeText(document, text);
  return parse.ok() || refuseText(document, parse, text, readerName, name, tooDeep);
}

bool readJsonResource(rapidjson::Document& document, const std::string& resourceName,
                      const std::string& readerName)
{
  engine::FileUtils* files = engine::FileUtils::shared();
  const std::string fullPath = files != nullptr ? files->resolveFullPath(resourceName) : std::string();
  if (fullPath.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "%s: cannot find '%s' (no full path)", readerName.c_str(),
               resourceName.c_str());
    return false;
  }
  return readJsonFile(document, fullPath, readerName);
}

void locateJsonError(const std::string& text, size_t offset, int& line, int& column)
{
  line = 1;
  column = 1;
  // A text cut short fails at its very end: the error lies just past the last character read.
  const size_t end = std::min(offset, text.size());
  for (size_t i = 0; i < end; ++i)
  {
    if (text[i] == '\n')
    {
      ++line;
      column = 1;
    }
    else
    {
      ++column;
    }
  }
}

const char* jsonParseErrorText(int code)
{
  if (code < rapidjson::kParseErrorNone || code > rapidjson::kParseErrorUnspecificSyntaxError)
  {
    return "Unknown error.";
  }
  return rapidjson::GetParseError_En(static_cast<rapidjson::ParseErrorCode>(code));
}

} // namespace z2d::utils
