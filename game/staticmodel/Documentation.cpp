/*
 * Loads the manual in the constructor and serves it read-only afterwards. The sections are built
 * in a local vector and moved into the object only when the whole list is accepted, so a refused
 * file never leaves half a manual. Incomplete sections and lines are passed over, whereas certain
 * wrong types refuse everything.
 */
#include "game/staticmodel/Documentation.h"

#include "game/core/log/Logger.h"
#include "game/utils/JsonFile.h"

#include <rapidjson/document.h>

#include <optional>

namespace staticmodel
{

namespace
{

const char* const documentationFile = "data/documentation/documentation.json";

// The value must already be known to be a string. Passing the length keeps any null character
// inside the text.
std::string stringOf(const rapidjson::Value& value)
{
  return std::string(value.GetString(), value.GetStringLength());
}

// The title and sections of the "documentation" object; a reason in `problem` when some part has a
// type the format does not allow (the whole file is then refused, not half taken).
std::optional<std::vector<DocumentationSection>> readSections(const rapidjson::Value& documentation,
                                                              std::string& problem)
{
  std::vector<DocumentationSection> sections;
  auto list = documentation.FindMember("sections");
  // A manual without "sections" is valid and gives an empty list, which the caller must keep apart
  // from nullopt, the sign of refusal.
  if (list == documentation.MemberEnd())
  {
    return sections;
  }
  if (!list->value.IsArray())
  {
    problem = "\"sections\" is not an array";
    return std::nullopt;
  }
  for (rapidjson::SizeType s = 0; s < list->value.Size(); ++s)
  {
    const rapidjson::Value& section = list->value[s];
    if (!section.IsObject())
    {
      problem = "section " + std::to_string(s) + " is not an object";
      return std::nullopt;
    }
    auto title = section.FindMember("title");
    auto lines = section.FindMember("lines");
    // A section that is an object but lacks a string title or an array of lines is left out
    // without a message, and reading goes on with the next.
    if (title == section.MemberEnd() || !title->value.IsString() || lines == section.MemberEnd() ||
        !lines->value.IsArray())
    {
      continue;
    }
    DocumentationSection taken{stringOf(title->value), {}};
    for (rapidjson::SizeType l = 0; l < lines->value.Size(); ++l)
    {
      const rapidjson::Value& line = lines->value[l];
      if (!line.IsObject())
      {
        problem = "line " + std::to_string(l) + " of section " + std::to_string(s) + " is not an object";
        return std::nullopt;
      }
      auto header = line.FindMember("header");
      auto paragraph = line.FindMember("paragraph");
      // A line missing either part is skipped. Only when both are present does a wrong type refuse
      // the file, so a numeric header without a paragraph passes unnoticed.
      if (header == line.MemberEnd() || paragraph == line.MemberEnd())
      {
        continue;
      }
      if (!header->value.IsString() || !paragraph->value.IsString())
      {
        problem = "line " + std::to_string(l) + " of section " + std::to_string(s) +
                  " has a header or paragraph that is not a string";
        return std::nullopt;
      }
      taken.lines.push_back({stringOf(header->value), stringOf(paragraph->value)});
    }
    sections.push_back(std::move(taken));
  }
  return sections;
}

} // namespace

Documentation::Documentation()
{
  rapidjson::Document document;
  if (!z2d::utils::readJsonResource(document, documentationFile, "Documentation") || !document.IsObject())
  {
    return;
  }
  auto found = document.FindMember("documentation");
  if (found == document.MemberEnd())
  {
    return;
  }
  // From here an empty optional means refusal and the text holds the reason; both ways of failing
  // meet in the one warning below.
  std::string problem;
  std::optional<std::vector<DocumentationSection>> sections;
  if (!found->value.IsObject())
  {
    problem = "\"documentation\" is not an object";
  }
  else
  {
    sections = readSections(found->value, problem);
  }
  if (!sections)
  {
    logger_log(LOG_LEVEL_WARNING, "Documentation: '%s' is not valid documentation: %s", documentationFile,
               problem.c_str());
    return;
  }
  // Read after the sections are accepted, so that a refusal leaves the title empty too. A title
  // that is not a string stays empty without costing the sections.
  auto title = found->value.FindMember("title");
  if (title != found->value.MemberEnd() && title->value.IsString())
  {
    title_ = stringOf(title->value);
  }
  sections_ = std::move(*sections);
}

// The pointer leads into the object's own vector and must not outlive it.
const DocumentationSection* Documentation::section(std::size_t index) const
{
  return index < sections_.size() ? &sections_[index] : nullptr;
}

} // namespace staticmodel
