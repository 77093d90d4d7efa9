// The translation table of the fixed texts shown to the player, read once at start-up from a
// gettext-style catalogue data/messages/<language>.po. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

class MessageCatalogue
{
public:
  using Table = std::unordered_map<std::string, std::string>;

  // Adds the entries of data/messages/<language>.po in the bundle to the table; an empty language
  // means the user's first preferred language. A missing or unreadable catalogue changes nothing.
  static void load(const std::string& language);
  // The translation held for exactly this text, or the text itself. The characters stay valid as
  // long as the table is not changed.
  static const char* translate(const char* text);

  // Scans catalogue bytes into a table: joined string lines, escapes, later ids replacing earlier
  // ones; the header, empty translations and keywords other than msgid and msgstr add nothing.
  static void parse(const char* bytes, std::size_t size, Table& table);

private:
  static Table& table();
};
