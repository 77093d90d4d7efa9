// A keyring of the test's own: a private session bus with a secret service (gnome-keyring, unlocked
// with a test password) whose files live in a fresh folder under /tmp. The process's session bus
// address points at it for the object's life, so that nothing a test stores can reach the user's
// real keyring. Where the daemons are not installed or do not start, available() is false and
// reason() says why; requireKeyring() turns that into the test's failure or skip.
#pragma once

#include "tests/support/ContinuousIntegration.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport
{

class PrivateKeyring
{
public:
  PrivateKeyring()
  {
    char folderTemplate[] = "/tmp/tkr-XXXXXX";
    if (::mkdtemp(folderTemplate) == nullptr)
    {
      reason_ = "no temporary folder for the keyring";
      return;
    }
    folder_ = folderTemplate;
    std::filesystem::create_directories(folder_ + "/data");
    std::filesystem::create_directories(folder_ + "/run");
    std::filesystem::permissions(folder_ + "/run", std::filesystem::perms::owner_all);
    if (!startBus() || !startKeyring())
    {
      return;
    }
    available_ = true;
  }

  ~PrivateKeyring()
  {
    stop(keyringPid_);
    stop(busPid_);
    // The variables are given back only where the bus took them over: a keyring that did not start
    // leaves the process's own as they are.
    if (environmentTaken_)
    {
      restore("DBUS_SESSION_BUS_ADDRESS", savedBus_);
      restore("XDG_DATA_HOME", savedData_);
      restore("XDG_RUNTIME_DIR", savedRuntime_);
    }
    if (!folder_.empty())
    {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
    }
  }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  // The keyring of this test process, started on first use and stopped at exit. The secret-service
  // client and the session-bus connection stay with the first bus they meet for the life of the
  // process, so a process keeps one keyring (one started for a repeated run would never be reached).
  static PrivateKeyring& processKeyring()
  {
    static PrivateKeyring keyring;
    return keyring;
  }

  bool available() const { return available_; }
  const std::string& reason() const { return reason_; }

private:
  struct Saved
  {
    bool set = false;
    std::string value;
  };

  static Saved save(const char* name)
  {
    const char* value = std::getenv(name);
    return value == nullptr ? Saved{} : Saved{true, value};
  }
  static void restore(const char* name, const Saved& saved)
  {
    if (saved.set)
    {
      ::setenv(name, saved.value.c_str(), 1);
    }
    else
    {
      ::unsetenv(name);
    }
  }
  static void stop(pid_t pid)
  {
    if (pid > 0)
    {
      ::kill(pid, SIGTERM);
      int status = 0;
      ::waitpid(pid, &status, 0);
    }
  }

  // Runs the program with stdin and stdout on the given descriptors (-1: /dev/null). The pipes are made
  // close-on-exec, so that the child holds no other end open (the keyring reads its password to the end).
  static pid_t spawn(const std::vector<std::string>& arguments, int input, int output)
  {
    const pid_t pid = ::fork();
    if (pid != 0)
    {
      return pid;
    }
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(input >= 0 ? input : null, 0);
    ::dup2(output >= 0 ? output : null, 1);
    ::dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
    {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }

  bool startBus()
  {
    const std::string config = folder_ + "/bus.conf";
    FILE* file = std::fopen(config.c_str(), "w");
    if (file == nullptr)
    {
      reason_ = "cannot write the bus configuration";
      return false;
    }
    std::fprintf(file,
                 "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                 "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                 "<busconfig><type>session</type><listen>unix:dir=%s</listen><auth>EXTERNAL</auth>"
                 "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                 "</busconfig>\n",
                 folder_.c_str());
    std::fclose(file);
    int address[2];
    if (::pipe2(address, O_CLOEXEC) != 0)
    {
      reason_ = "no pipe";
      return false;
    }
    busPid_ =
        spawn({"dbus-daemon", "--nofork", "--config-file=" + config, "--print-address=1"}, -1, address[1]);
    ::close(address[1]);
    std::string line;
    char c = 0;
    while (::read(address[0], &c, 1) == 1 && c != '\n')
    {
      line.push_back(c);
    }
    ::close(address[0]);
    if (line.empty())
    {
      reason_ = "dbus-daemon did not start (is the dbus-daemon package installed?)";
      return false;
    }
    savedBus_ = save("DBUS_SESSION_BUS_ADDRESS");
    savedData_ = save("XDG_DATA_HOME");
    savedRuntime_ = save("XDG_RUNTIME_DIR");
    environmentTaken_ = true;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (folder_ + "/run").c_str(), 1);
    address_ = line;
    return true;
  }

  bool startKeyring()
  {
    int password[2];
    if (::pipe2(password, O_CLOEXEC) != 0)
    {
      reason_ = "no pipe";
      return false;
    }
    keyringPid_ =
        spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, password[0], -1);
    ::close(password[0]);
    const char secret[] = "test-keyring-password";
    const ssize_t written = ::write(password[1], secret, sizeof(secret) - 1);
    ::close(password[1]);
    if (written != static_cast<ssize_t>(sizeof(secret) - 1))
    {
      reason_ = "gnome-keyring-daemon did not take its password (is the gnome-keyring package installed?)";
      return false;
    }
    // Waits, on a connection of its own, until the secret service owns its name on the bus.
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (bus == nullptr)
    {
      reason_ = std::string("cannot reach the private bus: ") + (error != nullptr ? error->message : "");
      g_clear_error(&error);
      return false;
    }
    bool owned = false;
    for (int attempt = 0; attempt < 100 && !owned; ++attempt)
    {
      GVariant* reply = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
          g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
          1000, nullptr, nullptr);
      if (reply != nullptr)
      {
        gboolean has = FALSE;
        g_variant_get(reply, "(b)", &has);
        g_variant_unref(reply);
        owned = has != FALSE;
      }
      int status = 0;
      if (!owned && ::waitpid(keyringPid_, &status, WNOHANG) == keyringPid_)
      {
        keyringPid_ = -1;
        break;
      }
      if (!owned)
      {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    if (!owned)
    {
      reason_ =
          "gnome-keyring-daemon did not offer a secret service on the private bus (is the gnome-keyring "
          "package installed?)";
    }
    return owned;
  }

  std::string folder_;
  std::string address_;
  std::string reason_;
  bool available_ = false;
  pid_t busPid_ = -1;
  pid_t keyringPid_ = -1;
  Saved savedBus_;
  Saved savedData_;
  Saved savedRuntime_;
  bool environmentTaken_ = false;
};

// Whether the keyring runs. Where it does not, the test fails under continuous integration, naming why
// (the daemons scripts/setup-deps.sh installs are missing or did not start), and skips elsewhere, saying
// so; the caller returns on false.
inline bool requireKeyring(const PrivateKeyring& keyring)
{
  if (keyring.available())
    return true;
  return requireOrSkip(false, "no private secret service could start: " + keyring.reason() +
                                  "; scripts/setup-deps.sh installs dbus-daemon and gnome-keyring");
}

} // namespace testsupport
