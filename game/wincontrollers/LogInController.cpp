/*
 * Runs the log-in window and the registration window with one class: the background image the
 * constructor finds decides whether the "logIn" or the "register" command is registered and which
 * fields Tab walks. Either command reads its fields, puts them through the shared refusal checks,
 * and stores the name in the config and the password in the password store before it goes on to
 * the lobby or sends the registration. Warnings pass through showWarning, which also sets the
 * background's height, while frameFields marks the fields concerned. The registration reply
 * arrives later through a callback that alive_ guards.
 */
#include "game/wincontrollers/LogInController.h"

#include "engine/scene/Node.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "engine/widgets/WidgetUtils.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/KeyMap.h"
#include "game/menuui/SpinnerAnimation.h"
#include "game/menuui/WindowManager.h"
#include "game/net/Client.h"
#include "game/net/PasswordStore.h"
#include "game/scripting/CommandManager.h"
#include "game/utils/Pasteboard.h"
#include "game/wincontrollers/ImageBorder.h"

#include <cmath>
#include <regex>

namespace wincontrollers
{

namespace
{

constexpr int32_t kLogInTabKey = 8;
constexpr int32_t kLogInShiftTab = 16392;
constexpr int32_t kLogInPaste = 8337;

// What the server and the keychain are given: short texts of printable ASCII. Longer or other text is
// refused in the window, before anything is stored or sent (the e-mail check's pattern would also
// recurse once per character of a very long text).
constexpr std::size_t kMaxUserName = 32;
// Compared with size(), so the limits count bytes and are inclusive: 64 pass and 65 are refused.
// The warning texts in refuseUserName and refusePassword repeat the numbers and have to change
// with them.
constexpr std::size_t kMaxPassword = 64;
constexpr std::size_t kMaxEmail = 254;

// An empty text passes, so the refusal checks test for empty before they call this.
bool isPrintableAscii(const std::string& text, bool spaces)
{
  for (const char c : text)
  {
    // Read as unsigned, a UTF-8 byte such as 0xC3 is 195, above '~' (126), and is refused whatever
    // the sign of plain char.
    const auto byte = static_cast<unsigned char>(c);
    if (byte > '~' || byte < ' ' || (byte == ' ' && !spaces))
    {
      return false;
    }
  }
  return true;
}

// Gives null when the root is null, the name is not found or the control is no TextField; the code
// that uses a field checks it for null first.
engine::ui::TextField* findLogInField(engine::Node* root, const std::string& name)
{
  return root != nullptr ? dynamic_cast<engine::ui::TextField*>(menuui::findTextByName(root, name)) : nullptr;
}

} // namespace

// The order matters: the fields are found before tabOrder_ is built from them, and the callbacks
// are attached last by walking tabOrder_. The commands are registered with this controller as
// owner, which is how the destructor takes them back.
LogInController::LogInController(engine::Node* root, scripting::CommandManager& commands,
                                 menuui::WindowManager& windows, net::Client& client, core::Config& config,
                                 const scripting::QueryManager& queries,
                                 const z2d::utils::KeyDescriptions& keyNames,
                                 art::FrameAnimationManager& frameSets, z2d::utils::PasswordStore& passwords)
    : root_(root), commands_(commands), windows_(windows), client_(client), config_(config),
      passwords_(passwords)
{
  engine::ui::ImageView* logInBackground = menuui::findNamedImageView(root, "imgLogInBackground");
  engine::ui::ImageView* registerBackground = menuui::findNamedImageView(root, "imgRegisterBackground");
  userField_ = findLogInField(root, "textFieldUsername");
  passwordField_ = findLogInField(root, "textFieldPassword");
  if (logInBackground != nullptr)
  {
    background_ = logInBackground;
    const std::string user = config_.getString("username");
    if (userField_ != nullptr)
    {
      userField_->replaceText(user);
    }
    if (passwordField_ != nullptr)
    {
      passwordField_->replaceText(passwords_.loadPassword(user));
    }
    commands_.registerCommand(
        "logIn", [this] { logIn(); }, "", this);
  }
  if (registerBackground != nullptr)
  {
    background_ = registerBackground;
    emailField_ = findLogInField(root, "textFieldEmail");
    // The log-in window's password field has the same name, so this lookup starts at the
    // registration background instead of the root.
    registerPasswordField_ = findLogInField(registerBackground, "textFieldPassword");
    confirmField_ = findLogInField(registerBackground, "textFieldConfirmPassword");
    commands_.registerCommand(
        "register", [this] { registerPlayer(); }, "", this);
    // Missing fields stay in the list as null, so each walk over tabOrder_ checks its entries.
    tabOrder_ = {userField_, emailField_, registerPasswordField_, confirmField_};
  }
  else
  {
    tabOrder_ = {userField_, passwordField_};
  }
  warning_ = menuui::findNamedText(root, "textWarning");
  if (warning_ != nullptr)
  {
    // Set directly, not through showWarning: baseHeight_ is not measured yet, and showWarning
    // would give the background a height of 0.
    warning_->replaceText("");
  }
  firstBorder_ = std::make_unique<ImageBorder>(root, "fieldBorder");
  firstBorder_->setVisible(false);
  secondBorder_ = firstBorder_->clone();
  if (secondBorder_ != nullptr)
  {
    secondBorder_->setVisible(false);
  }
  if (background_ != nullptr)
  {
    // Both heights are taken once from the layout, and showWarning switches between them. With a
    // background of 300 and a warning text of 25, the taller one is 300 + round(12.5) = 313.
    baseHeight_ = background_->readContentExtent().height;
    const float warningText = warning_ != nullptr ? warning_->readContentExtent().height : 0.0f;
    warningHeight_ = baseHeight_ + std::round(warningText * 0.5f);
  }
  keyMap_ = std::make_unique<menuui::KeyMap>(queries, commands_, "", "", config_, nullptr, keyNames);
  keyMap_->setHandler(kLogInShiftTab, [this] { moveFocus(true); });
  keyMap_->setHandler(kLogInTabKey, [this] { moveFocus(false); });
  keyMap_->setHandler(kLogInPaste, [this] { pasteIntoField(); });
  for (engine::ui::TextField* field : tabOrder_)
  {
    if (field == nullptr)
    {
      continue;
    }
    field->assignCursorEnabled(true);
    // The callback captures a bare this, so windowClosing has to detach it.
    field->assignEventCallback([this](engine::Ref* sender, engine::ui::TextField::EventType event)
                               { fieldEvent(sender, static_cast<int32_t>(event)); });
  }
  spinner_ = std::make_unique<menuui::SpinnerAnimation>(root, "spriteSpinner", frameSets);
}

// Clears alive_ here too, in case the controller goes without windowClosing, and drops the
// commands, whose handlers capture this.
LogInController::~LogInController()
{
  *alive_ = false;
  commands_.removeOwner(this);
}

// From here on keyMap() returns null, and a registration reply still on its way finds alive_
// false.
void LogInController::windowClosing()
{
  *alive_ = false;
  keyMap_.reset();
  // The fields outlive this controller by a frame: their callbacks must not reach it.
  for (engine::ui::TextField* field : tabOrder_)
  {
    if (field != nullptr)
    {
      field->assignEventCallback(nullptr);
    }
  }
}

void LogInController::update(float dt)
{
  spinner_->assignVisibility(busy_);
  spinner_->update(dt);
}

// Remembers the field whose keyboard opened last. moveFocus and pasteIntoField work on that field,
// and until one has opened they do nothing.
void LogInController::fieldEvent(engine::Ref* sender, int32_t event)
{
  auto* field = dynamic_cast<engine::ui::TextField*>(sender);
  if (field != nullptr && event == static_cast<int32_t>(engine::ui::TextField::EventType::KeyboardOpened))
  {
    focused_ = field;
  }
}

void LogInController::moveFocus(bool backwards)
{
  if (focused_ == nullptr)
  {
    return;
  }
  const auto found = std::find(tabOrder_.begin(), tabOrder_.end(), focused_);
  if (found == tabOrder_.end())
  {
    return;
  }
  const std::size_t count = tabOrder_.size();
  const std::size_t index = static_cast<std::size_t>(found - tabOrder_.begin());
  // Wraps at both ends: with four fields, forwards from index 3 gives 0 and backwards from 0 gives
  // 3. The ends are tested before the arithmetic because an unsigned 0 - 1 would be a huge index.
  const std::size_t target =
      backwards ? (index == 0 ? count - 1 : index - 1) : (index + 1 == count ? 0 : index + 1);
  if (engine::ui::TextField* next = tabOrder_[target])
  {
    // focused_ is not set here; it follows when the field reports KeyboardOpened to fieldEvent.
    next->openKeyboard();
  }
}

// Replaces the field's whole text instead of inserting at the cursor; an empty pasteboard leaves
// the field as it is.
void LogInController::pasteIntoField()
{
  const std::string text = z2d::utils::pasteboardText();
  if (!text.empty() && focused_ != nullptr)
  {
    focused_->replaceText(text);
  }
}

void LogInController::logIn()
{
  if (userField_ == nullptr || passwordField_ == nullptr)
  {
    return;
  }
  const std::string user = userField_->readText();
  const std::string password = passwordField_->readText();
  // The || stops at the first refusal, so a bad user name is told before the password is looked
  // at.
  if (refuseUserName(user, userField_) || refusePassword(password, passwordField_, nullptr))
  {
    return;
  }
  config_.setString("username", user);
  passwords_.savePassword(user, password);
  // The lobby's constructor turns back to the log-in window while wasLoggedOut() holds, so this
  // comes before the switch.
  client_.clearLoggedOut();
  windows_.switchWindow("multiplayer");
}

void LogInController::frameField(ImageBorder* border, engine::ui::TextField* field)
{
  if (border == nullptr || field == nullptr)
  {
    return;
  }
  // The field's position is relative to its parent, so the border has to hang from the same parent
  // before it is placed.
  border->moveTo(field->readParent());
  const engine::Extent2F size = field->readContentExtent();
  const engine::Vector2F anchor = field->readAnchor();
  const engine::Vector2F position = field->readPosition();
  // Works back from the anchor to the lower left corner: x 100, width 200 and anchor 0.5 put the
  // left edge at 100 - 200 * 0.5 = 0.
  border->surround(position.x - size.width * anchor.x, position.y - size.height * anchor.y, size.width,
                   size.height);
  border->setVisible(true);
}

// With one field the second border is hidden, or the frame of an earlier two-field warning would
// stay on show.
void LogInController::frameFields(engine::ui::TextField* first, engine::ui::TextField* second)
{
  frameField(firstBorder_.get(), first);
  if (second != nullptr)
  {
    frameField(secondBorder_.get(), second);
  }
  else if (secondBorder_ != nullptr)
  {
    secondBorder_->setVisible(false);
  }
}

void LogInController::registerPlayer()
{
  if (userField_ == nullptr || emailField_ == nullptr || registerPasswordField_ == nullptr ||
      confirmField_ == nullptr || warning_ == nullptr)
  {
    return;
  }
  const std::string user = userField_->readText();
  const std::string email = emailField_->readText();
  const std::string password = registerPasswordField_->readText();
  const std::string confirmation = confirmField_->readText();
  if (refuseUserName(user, userField_))
  {
    return;
  }
  // Tested before refusePassword, so that its verdict on one text holds for both fields.
  if (password != confirmation)
  {
    showWarning("Password fields are different");
    frameFields(registerPasswordField_, confirmField_);
    return;
  }
  if (refusePassword(password, registerPasswordField_, confirmField_))
  {
    return;
  }
  if (email.empty())
  {
    showWarning("Please enter an email address");
    frameFields(emailField_, nullptr);
    return;
  }
  // The length is tested before trimming, so surrounding blanks count towards it. A text that is
  // too long becomes empty here and gets the same warning as a malformed one.
  const std::string validated = email.size() <= kMaxEmail ? validateEmail(email) : std::string();
  if (validated.empty())
  {
    showWarning("Invalid email address");
    frameFields(emailField_, nullptr);
    return;
  }
  config_.setString("username", user);
  passwords_.savePassword(user, password);
  // Set before the request: a reply that came at once would clear it in registered, and setting it
  // afterwards would leave the spinner turning.
  busy_ = true;
  std::weak_ptr<bool> alive = alive_;
  client_.registerUser(user, password, validated,
                       [this, alive](bool ok, const std::string& message)
                       {
                         // The lock fails once the controller is destroyed, and the flag is false
                         // once its window has closed; the reply is dropped in either case.
                         const auto held = alive.lock();
                         if (held != nullptr && *held)
                         {
                           registered(ok, message);
                         }
                       });
}

// The tests run from empty to length to characters, and the first that fails gives the warning. As
// the length is in bytes, 17 two-byte letters (34 bytes) are told as too long, not as foreign
// characters.
bool LogInController::refuseUserName(const std::string& user, engine::ui::TextField* field)
{
  const char* warning = nullptr;
  if (user.empty())
  {
    warning = "Please enter a username";
  }
  else if (user.size() > kMaxUserName)
  {
    warning = "Usernames are at most 32 characters long";
  }
  else if (!isPrintableAscii(user, false))
  {
    warning = "Usernames use only English letters, digits and symbols";
  }
  if (warning == nullptr)
  {
    return false;
  }
  showWarning(warning);
  frameFields(field, nullptr);
  return true;
}

// The confirmation field may be null, as it is for the log-in window; then one field is framed.
bool LogInController::refusePassword(const std::string& password, engine::ui::TextField* field,
                                     engine::ui::TextField* confirmation)
{
  const char* warning = nullptr;
  if (password.empty())
  {
    warning = "Please enter a password";
  }
  else if (password.size() > kMaxPassword)
  {
    warning = "Passwords are at most 64 characters long";
  }
  else if (!isPrintableAscii(password, true))
  {
    warning = "Passwords use only English letters, digits, symbols and spaces";
  }
  if (warning == nullptr)
  {
    return false;
  }
  showWarning(warning);
  frameFields(field, confirmation);
  return true;
}

void LogInController::registered(bool ok, const std::string& message)
{
  busy_ = false;
  if (ok)
  {
    // The log-in window fills its fields from the config and the password store, where
    // registerPlayer has already put this name and password.
    windows_.switchWindow("multiplayer-login");
    return;
  }
  showRegisterError(message);
}

void LogInController::showRegisterError(const std::string& message)
{
  // A server that could not be reached or answered nonsense is told as such, not as a refusal.
  const net::Client::ReplyFault fault = client_.lastReplyFault();
  // A message from the server wins; the fault is consulted just when there is none.
  if (message.empty() &&
      (fault == net::Client::ReplyFault::Unreachable || fault == net::Client::ReplyFault::Unreadable))
  {
    showWarning(net::Client::faultText(fault));
    return;
  }
  showWarning(message.empty() ? std::string("Couldn't register") : message);
}

void LogInController::showLogInFailed()
{
  if (userField_ == nullptr || passwordField_ == nullptr || warning_ == nullptr)
  {
    return;
  }
  frameFields(userField_, passwordField_);
  showWarning("Unrecognised username or password, please try again");
}

// Does nothing without both the warning text and the background. An empty text takes the warning
// away and returns the background to its laid-out height.
void LogInController::showWarning(const std::string& text)
{
  if (warning_ == nullptr || background_ == nullptr)
  {
    return;
  }
  // What the player is told goes to the log too; it never holds what was typed.
  if (!text.empty())
  {
    logger_log(LOG_LEVEL_INFO, "LogInController: %s", text.c_str());
  }
  warning_->replaceText(text);
  const float width = background_->readContentExtent().width;
  background_->assignContentExtent(engine::Extent2F(width, text.empty() ? baseHeight_ : warningHeight_));
  // The background's height has just changed, so the layout is applied again from the root.
  engine::ui::WidgetUtils::applyLayoutComponents(root_);
}

std::string LogInController::validateEmail(const std::string& text)
{
  const char* blanks = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos)
  {
    return std::string();
  }
  const std::size_t last = text.find_last_not_of(blanks);
  const std::string trimmed = text.substr(first, last - first + 1);
  static const std::regex address("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,6}", std::regex::ECMAScript);
  return std::regex_match(trimmed, address) ? trimmed : std::string();
}

} // namespace wincontrollers
