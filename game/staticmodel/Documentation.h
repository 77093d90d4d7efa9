// The game's manual, read once from data/documentation/documentation.json into a plain tree: a title
// and sections, each a title and lines of a header and a paragraph. The documentation window lays it
// out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace staticmodel
{

struct DocumentationLine
{
  std::string header;
  std::string paragraph;
};

struct DocumentationSection
{
  std::string title;
  std::vector<DocumentationLine> lines;
};

class Documentation
{
public:
  // Reads the bundle's file. A missing or malformed file, or one whose parts have other types than
  // the format's, is refused with a warning and gives an empty manual.
  Documentation();

  std::string title() const { return title_; }
  std::size_t sectionCount() const { return sections_.size(); }
  // Null when the index is not below the count.
  const DocumentationSection* section(std::size_t index) const;

private:
  std::string title_;
  std::vector<DocumentationSection> sections_;
};

} // namespace staticmodel
