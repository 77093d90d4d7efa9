// The application object: the engine's side of the application life cycle. The program's delegate
// derives from it and supplies the launch, background and foreground steps; run() launches and
// starts the display-link frame driver.
#pragma once

#include <cstdint>
#include <string>

namespace engine
{

enum class Language : std::int32_t
{
  English = 0,
  Chinese = 1,
  French = 2,
  Italian = 3,
  German = 4,
  Spanish = 5,
  Dutch = 6,
  Russian = 7,
  Korean = 8,
  Japanese = 9,
  Hungarian = 10,
  Portuguese = 11,
  Arabic = 12,
  Norwegian = 13,
  Polish = 14,
  Turkish = 15,
  Ukrainian = 16,
  Romanian = 17,
  Bulgarian = 18,
  Belarusian = 19,
};

enum class Platform : std::int32_t
{
  Phone = 4,
  Tablet = 5,
};

class ApplicationProtocol
{
public:
  virtual ~ApplicationProtocol() = default;
  // The program's start-up; true lets the frame loop start.
  virtual bool launch() = 0;
  virtual void enterBackground() = 0;
  virtual void enterForeground() = 0;
  virtual void assignFrameInterval(float seconds) = 0;
  // The program overrides it to state the view's context attributes.
  virtual void prepareContextAttributes() {}
  virtual Language readCurrentLanguage() = 0;
  virtual const char* readCurrentLanguageCode() = 0;
  virtual Platform readTargetPlatform() = 0;
  virtual std::string readVersion() = 0;
  virtual bool openUrl(const std::string& url) = 0;
};

class Application : public ApplicationProtocol
{
public:
  Application();
  // Clears the shared pointer and destroys the deferred-release pool stack.
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application while one exists, else null.
  static Application* shared();

  // Launches; when that succeeds the frame driver starts. Returns 0 either way.
  int run();

  // Hands the interval to the frame driver.
  void assignFrameInterval(float seconds) override;
  Language readCurrentLanguage() override;
  const char* readCurrentLanguageCode() override;
  // A desktop window reports the tablet idiom: its screen is large.
  Platform readTargetPlatform() override { return Platform::Tablet; }
  std::string readVersion() override;
  // Hands the address to the desktop's URL opener; false when there is none or it is refused.
  bool openUrl(const std::string& url) override;
  virtual void screenSizeChanged(std::int32_t, std::int32_t) {}
};

// The language of a two-letter code; English for any code outside the table.
Language languageFromCode(const std::string& code);

// Shows a message to the user (a desktop dialog, or standard error without a display); returns at once.
void showMessageBox(const char* message, const char* title);

} // namespace engine
