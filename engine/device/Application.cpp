/*
 * Connects the program to its desktop host: it registers the one current application object,
 * starts the frame driver after a successful launch, and answers questions about language and
 * version. The constructor publishes the object through a file-level pointer that shared() reads
 * and the destructor clears. Language queries start from the first preferred locale, which is cut
 * down to its language part and then matched against a table. Opening a URL starts a separate
 * process and does not wait for it.
 */
#include "engine/device/Application.h"

#include "engine/device/EngineDirectorCaller.h"
#include "engine/runtime/memory/Ref.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PreferredLanguages.h"
#include "platform/uikit/Alert.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace engine
{

namespace
{

Application* sharedApplication = nullptr;

// The language part of a locale identifier such as "en-GB" or "fr_CA".
std::string languageCodeOf(const std::string& locale)
{
  // Copies lower-cased characters up to the first separator: "fr_CA" gives "fr", and a locale
  // without a separator is kept whole.
  std::string code;
  for (char c : locale)
  {
    if (c == '-' || c == '_' || c == '@' || c == '.')
    {
      break;
    }
    code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return code;
}

std::string currentLanguageCode()
{
  const std::vector<std::string> languages = platform::foundation::preferredLanguages();
  return languages.empty() ? std::string() : languageCodeOf(languages.front());
}

// A URL with a scheme: letters first, then letters, digits, "+", "-" or ".", then ":".
bool hasUrlScheme(const std::string& url)
{
  // The first character must be a letter, which also turns away text beginning with "-".
  if (url.empty() || std::isalpha(static_cast<unsigned char>(url[0])) == 0)
  {
    return false;
  }
  for (char c : url)
  {
    if (c == ':')
    {
      return true;
    }
    if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '+' && c != '-' && c != '.')
    {
      return false;
    }
  }
  // Reached when the text ends without a colon. "mailto:a" passes at its colon, while "docs/a:b"
  // already fails at the slash.
  return false;
}

} // namespace

Application::Application()
{
  sharedApplication = this;
}

Application::~Application()
{
  // A later application may have taken over the pointer; then it stays as it is. The pool stack is
  // discarded in either case.
  if (sharedApplication == this)
  {
    sharedApplication = nullptr;
  }
  DeferredReleasePoolStack::discardShared();
}

Application* Application::shared()
{
  return sharedApplication;
}

int Application::run()
{
  if (launch())
  {
    EngineDirectorCaller::sharedDirectorCaller()->startMainLoop();
  }
  return 0;
}

void Application::assignFrameInterval(float seconds)
{
  // This restarts the display link, so a call made from launch() already starts the driver; the
  // start in run() then replaces that link.
  EngineDirectorCaller::sharedDirectorCaller()->setAnimationInterval(static_cast<double>(seconds));
}

Language languageFromCode(const std::string& code)
{
  static const std::pair<const char*, Language> table[] = {
      {"zh", Language::Chinese},    {"ja", Language::Japanese}, {"fr", Language::French},
      {"it", Language::Italian},    {"de", Language::German},   {"es", Language::Spanish},
      {"nl", Language::Dutch},      {"ru", Language::Russian},  {"hu", Language::Hungarian},
      {"pt", Language::Portuguese}, {"ko", Language::Korean},   {"ar", Language::Arabic},
      {"nb", Language::Norwegian},  {"pl", Language::Polish},   {"tr", Language::Turkish},
      {"uk", Language::Ukrainian},  {"ro", Language::Romanian}, {"bg", Language::Bulgarian},
      {"be", Language::Belarusian},
  };
  for (const auto& [prefix, language] : table)
  {
    // Compares the first two characters only, so "zh" matches with or without further text. An
    // empty code matches no entry and ends as English.
    if (code.compare(0, 2, prefix) == 0)
    {
      return language;
    }
  }
  return Language::English;
}

Language Application::readCurrentLanguage()
{
  return languageFromCode(currentLanguageCode());
}

const char* Application::readCurrentLanguageCode()
{
  // The buffer outlives the call, but the next call overwrites it; a caller that keeps the code
  // must copy it.
  static char code[3];
  const std::string current = currentLanguageCode();
  std::strncpy(code, current.c_str(), 2);
  // strncpy writes no terminator when it fills both characters, so it is set here.
  code[2] = '\0';
  return code;
}

std::string Application::readVersion()
{
  // A missing or differently typed dictionary or entry gives an empty string.
  const auto info = platform::foundation::Bundle::mainBundle().infoDictionary();
  if (!info || info->kind() != platform::foundation::PlistObject::Kind::Dictionary)
  {
    return std::string();
  }
  const auto& entries = info->dictionaryValue();
  const auto found = entries.find("CFBundleShortVersionString");
  if (found == entries.end() || found->second.kind() != platform::foundation::PlistObject::Kind::String)
  {
    return std::string();
  }
  return found->second.stringValue();
}

bool Application::openUrl(const std::string& url)
{
  // The address goes to the desktop's opener as one argument, never through a shell; only text
  // with a URL scheme is handed on, so nothing can be taken for an option.
  if (!hasUrlScheme(url))
  {
    return false;
  }
  pid_t child = 0;
  std::string program = "xdg-open";
  char* arguments[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  // The opener is looked up on the PATH and inherits this process's environment. Success means
  // that the process was started, not that the address was opened.
  if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, arguments, environ) != 0)
  {
    return false;
  }
  // The request completes on its own; a helper thread only collects the opener's exit.
  std::thread(
      [child]
      {
        int status = 0;
        // Without this wait the finished opener would remain as a zombie process. The id is
        // captured by value because openUrl returns before the thread ends.
        waitpid(child, &status, 0);
      })
      .detach();
  return true;
}

void showMessageBox(const char* message, const char* title)
{
  platform::uikit::presentAlert(title != nullptr ? title : "", message != nullptr ? message : "");
}

} // namespace engine
