#pragma once
// The controller of the windows "multiplayer-login" (a user name and password for online play) and
// "multiplayer-register" (a new account), told apart by the background image the window file holds.
// The log-in window stores the credentials and opens the lobby, which logs in with them; the
// registration window checks its fields and sends the registration. Tab and Shift+Tab walk the
// fields, Cmd+V pastes, and warnings show under the fields with the fields concerned framed.

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace art
{
class FrameAnimationManager;
}
namespace core
{
class Config;
}
namespace engine
{
class Ref;
namespace ui
{
class ImageView;
class Text;
class TextField;
} // namespace ui
} // namespace engine
namespace menuui
{
class KeyMap;
class SpinnerAnimation;
class WindowManager;
} // namespace menuui
namespace net
{
class Client;
}
namespace scripting
{
class CommandManager;
class QueryManager;
} // namespace scripting
namespace z2d::utils
{
class KeyDescriptions;
class PasswordStore;
} // namespace z2d::utils

namespace wincontrollers
{

class ImageBorder;

class LogInController : public WindowController
{
public:
  LogInController(engine::Node* root, scripting::CommandManager& commands, menuui::WindowManager& windows,
                  net::Client& client, core::Config& config, const scripting::QueryManager& queries,
                  const z2d::utils::KeyDescriptions& keyNames, art::FrameAnimationManager& frameSets,
                  z2d::utils::PasswordStore& passwords);
  ~LogInController() override;

  void windowClosing() override;
  engine::Node* rootNode() override { return root_; }
  menuui::KeyMap* keyMap() override { return keyMap_.get(); }
  void update(float dt) override;

  // The lobby's report of a refused log-in: both fields framed and a warning.
  void showLogInFailed();
  void showWarning(const std::string& text);
  void showRegisterError(const std::string& message);
  void registered(bool ok, const std::string& message);
  // The address without surrounding white space when it looks like one; empty otherwise.
  static std::string validateEmail(const std::string& text);

  void logIn();
  void registerPlayer();
  void moveFocus(bool backwards);
  void pasteIntoField();
  void fieldEvent(engine::Ref* sender, int32_t event);

  bool isBusy() const { return busy_; }

private:
  // Shows why the user name or password is refused and frames the fields concerned; false when it
  // is accepted.
  bool refuseUserName(const std::string& user, engine::ui::TextField* field);
  bool refusePassword(const std::string& password, engine::ui::TextField* field,
                      engine::ui::TextField* confirmation);
  void frameField(ImageBorder* border, engine::ui::TextField* field);
  void frameFields(engine::ui::TextField* first, engine::ui::TextField* second);

  engine::Node* root_;
  scripting::CommandManager& commands_;
  menuui::WindowManager& windows_;
  net::Client& client_;
  core::Config& config_;
  z2d::utils::PasswordStore& passwords_;
  engine::ui::TextField* userField_ = nullptr;
  engine::ui::TextField* passwordField_ = nullptr;
  engine::ui::TextField* emailField_ = nullptr;
  engine::ui::TextField* registerPasswordField_ = nullptr;
  engine::ui::TextField* confirmField_ = nullptr;
  engine::ui::Text* warning_ = nullptr;
  std::unique_ptr<ImageBorder> firstBorder_;
  std::unique_ptr<ImageBorder> secondBorder_;
  engine::ui::ImageView* background_ = nullptr;
  float baseHeight_ = 0.0f;
  float warningHeight_ = 0.0f;
  std::unique_ptr<menuui::KeyMap> keyMap_;
  std::vector<engine::ui::TextField*> tabOrder_;
  engine::ui::TextField* focused_ = nullptr;
  std::unique_ptr<menuui::SpinnerAnimation> spinner_;
  bool busy_ = false;
  // Cleared when the window closes, so that a registration reply arriving later reaches nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace wincontrollers
