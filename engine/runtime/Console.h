// The engine's debug console: a table of named text commands with help texts and sub-commands whose
// handlers inspect or steer the engine and answer on a client socket, the list of log lines waiting
// for clients, and a loopback listener that reads command lines from clients and runs each command on
// the main thread through the scheduler's main-thread queue.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine
{

class Console : public Ref
{
public:
  struct CommandEntry;
  // Ordered by name: the listing order is the table's own.
  using CommandTable = std::map<std::string, std::unique_ptr<CommandEntry>>;

  struct CommandEntry
  {
    // The client's socket and the text after the command name (for a sub-command it starts with the
    // sub-command's own name).
    using Handler = std::function<void(int socket, const std::string& arguments)>;

    CommandEntry(std::string name, std::string help, Handler handler = nullptr);
    // Copies the sub-commands deeply.
    CommandEntry(const CommandEntry& other);
    CommandEntry& operator=(const CommandEntry&) = delete;

    // Stores a deep copy, replacing an entry of the same name.
    void attachSubCommand(const CommandEntry& entry);

    std::string name;
    std::string help;
    Handler handler;
    CommandTable subCommands;
  };

  // One planned delivery of a simulated touch: phase 0 began, 1 moved, 2 ended; view coordinates.
  struct SimulatedTouch
  {
    int phase;
    float x;
    float y;
  };

  // What an upload request brought: the name as read, the decoded bytes, and how it ended.
  struct UploadRequest
  {
    std::string name;
    std::string bytes;
    // The name held a forbidden character (or was empty, "." or "..").
    bool nameRefused = false;
    // The data ended with a line feed rather than the end of the stream or a receive error.
    bool complete = false;
  };

  static constexpr const char* kPrompt = "> ";
  // Uploads land only here, below the writable folder.
  static constexpr const char* kUploadFolder = "uploads/";

  Console();
  ~Console() override;

  virtual char readCommandSeparator() const { return commandSeparator; }
  virtual void assignCommandSeparator(char separator) { commandSeparator = separator; }

  // Log lines: kept for clients only while forwarding is on (no lock is taken otherwise).
  void echoLogLine(const char* line, std::size_t length);
  bool isForwardingLogLines() const { return forwardLogLines.load(std::memory_order_relaxed); }
  std::vector<std::string> takePendingLogLines();

  void attachCommand(const CommandEntry& entry);
  const CommandEntry* findCommand(const std::string& name) const;
  const CommandTable& readCommands() const { return commands; }

  // Replies. A text equal to the prompt is refused with a line on standard error.
  int sendFormatted(int socket, const char* format, ...) __attribute__((format(printf, 3, 4)));
  int sendText(int socket, const std::string& text);
  int sendPrompt(int socket);
  void sendCommandList(int socket, const CommandTable& table, const std::string& title);

  static std::vector<std::string> splitWords(const std::string& text, char separator);
  // The whole text is one finite 32-bit float, with no white space around it.
  static bool isFloatText(const std::string& text);
  static std::vector<SimulatedTouch> planTap(float x, float y);
  static std::vector<SimulatedTouch> planSwipe(float x1, float y1, float x2, float y2);

  // Runs one command line (name and the text after it) with its sub-command or per-command help.
  // Main thread only.
  void runCommandLine(int socket, const std::string& name, const std::string& arguments);

  // Upload in two steps: reading the request from the socket (any thread), then writing the file into
  // the upload folder and replying (main thread). The "upload" handler does both at once.
  UploadRequest receiveUpload(int socket);
  void storeUpload(int socket, const UploadRequest& request);

  // The listener: loopback only; port 0 picks a free one. False (with a log line) when it cannot listen.
  bool listenOnLoopback(std::uint16_t port);
  std::uint16_t readListeningPort() const { return listeningPort; }
  bool isRunning() const { return running.load(); }
  void addClientSocket(int socket);
  std::vector<int> readClientSockets() const;

private:
  // One byte from the socket: 1 when one arrived, 0 at the end of the stream, -1 on an error; an
  // interrupted receive is repeated.
  static int receiveByte(int socket, char& out);
  // Reads up to the next line feed, keeping at most 64 KiB in out (when given); false when the stream
  // ended or failed first.
  static bool readRestOfLine(int socket, std::string* out);

  void buildCommands();
  void closeClient(int socket);
  void runTransport();
  void serveClient(int socket);
  void postForClient(int socket, std::function<void()> job);
  void finishClientCommand(int socket);
  void forwardPendingLogLines();
  void wakeTransport();
  std::string readUploadFolder();

  // Handlers that need more than a line.
  void handleDebugMessages(int socket, const std::string& arguments);
  void handleExit(int socket);
  void handleFileReport(int socket);
  void handleFps(int socket);
  void handleProjection(int socket);
  void handleResolution(int socket, const std::string& arguments);
  void handleWindowReport(int socket);
  void handleSceneGraph(int socket);
  void handleTexture(int socket, bool flush);
  void handleTouch(int socket, const std::string& arguments, bool swipe);
  void handleUpload(int socket);

  char commandSeparator = '|';
  mutable std::mutex clientLock;
  std::vector<int> clientSockets;
  std::set<int> busySockets;
  // Set by "exit" so that the finished command sends no prompt to a closed socket.
  bool closedByCommand = false;
  std::thread worker;
  std::atomic<bool> running{false};
  std::atomic<bool> endRequested{false};
  CommandTable commands;
  std::atomic<bool> forwardLogLines{false};
  std::mutex pendingLogLock;
  std::vector<std::string> pendingLogLines;
  std::intptr_t touchId = 0;
  // The touch ids' own random source, so simulated touches never disturb anybody else's sequence.
  std::mt19937 touchRandom;
  int listenSocket = -1;
  int wakePipe[2] = {-1, -1};
  std::uint16_t listeningPort = 0;
  std::string uploadFolder;
  // Jobs posted to the main thread hold this; it turns false when the console goes.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace engine
