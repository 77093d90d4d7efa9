#pragma once
// The data-file reader through which every JSON data file of the game is parsed into a document;
// each message starts with the caller's reader name.

#include <cstddef>
#include <rapidjson/fwd.h>
#include <string>

namespace z2d::utils
{

// Parses one file (by full path) into the document; false, with a located warning, on failure. The
// flag given, when there is one, tells whether the file was refused for nesting past the limit.
bool readJsonFile(rapidjson::Document& document, const std::string& fullPath, const std::string& readerName,
                  bool* tooDeep = nullptr);
// Parses text from outside into the document within engine::MAX_NESTING_DEPTH, past a whole
// byte-order mark at its start; on failure the document is null and one warning names the reader,
// the file and the fault (the nesting limit, or the parser's code and text with line and column). A
// NUL byte ends the text: what follows it is refused as content after the document.
bool parseJsonText(rapidjson::Document& document, const std::string& text, const std::string& readerName,
                   const std::string& name, bool* tooDeep = nullptr);
// Resolves a resource name (such as "data/mod.json") through the engine's search paths and reads it.
bool readJsonResource(rapidjson::Document& document, const std::string& resourceName,
                      const std::string& readerName);

// The 1-based line and column of a parse error at a byte offset of the text; an offset at or past
// the end of the text gives line 1, column 1.
void locateJsonError(const std::string& text, size_t offset, int& line, int& column);

// The English text of a JSON parse error code ("The document is empty." for 1); "Unknown error."
// for a code outside the parser's table.
const char* jsonParseErrorText(int code);

} // namespace z2d::utils
