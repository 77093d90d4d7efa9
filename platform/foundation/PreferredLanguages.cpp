#include "platform/foundation/PreferredLanguages.h"

#include <cstdlib>

namespace platform::foundation
{

namespace
{

// "en_GB.UTF-8@euro" -> "en-GB"; the locales "C" and "POSIX" name no language.
std::string languageOfLocale(const std::string& locale)
{
  std::string language = locale.substr(0, locale.find_first_of(".@"));
  if (language == "C" || language == "POSIX")
  {
    return std::string();
  }
  for (char& c : language)
  {
    if (c == '_')
    {
      c = '-';
    }
  }
  return language;
}

void appendLanguage(std::vector<std::string>& out, const std::string& locale)
{
  const std::string language = languageOfLocale(locale);
  if (!language.empty())
  {
    out.push_back(language);
  }
}

} // namespace

std::vector<std::string> preferredLanguages()
{
  std::vector<std::string> languages;
  if (const char* list = std::getenv("LANGUAGE"))
  {
    const std::string text = list;
    size_t start = 0;
    while (start <= text.size())
    {
      size_t end = text.find(':', start);
      if (end == std::string::npos)
      {
        end = text.size();
      }
      appendLanguage(languages, text.substr(start, end - start));
      start = end + 1;
    }
  }
  if (languages.empty())
  {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0')
      {
        appendLanguage(languages, value);
        break;
      }
    }
  }
  if (languages.empty())
  {
    languages.push_back("en");
  }
  return languages;
}

} // namespace platform::foundation
