// The engine's debug console: a table of named text commands with help texts and sub-commands whose
// handlers inspect or steer the engine and answer on a client socket, the list of log lines waiting
// for clients, and a loopback listener whose thread alone reads the clients' command lines; each
// command then runs on the main thread through the scheduler's main-thread queue (an upload is
// decoded on a thread of the console's own first).
#pragma once

#include "engine/runtime/BackgroundTaskPool.h"
#include "engine/runtime/memory/Ref.h"

#include <atomic>
#include <chrono>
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

class Scheduler;

// The longest file name an upload may carry; the listener sizes its line limit by it.
inline constexpr std::size_t kUploadNameLimit = 511;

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

  // What an upload request ("name base64data") holds: the name as read and the decoded bytes.
  struct UploadRequest
  {
    std::string name;
    std::string bytes;
    // The name held a forbidden character (or was empty, "." or "..").
    bool nameRefused = false;
    // The decoded bytes passed the upload limit; reading stopped there.
    bool tooLarge = false;
  };

  static constexpr const char* kPrompt = "> ";
  // Uploads land only here, below the writable folder.
  static constexpr const char* kUploadFolder = "uploads/";
  static constexpr std::size_t kDefaultUploadLimit = 8u << 20;
  static constexpr std::chrono::milliseconds kDefaultClientTimeout{30000};
  // Longer command lines (other than uploads) are refused; nothing the console understands comes close.
  static constexpr std::size_t kLineLimit = 65536;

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

  // The "upload" handler reads its request from the argument text (the listener has read the line),
  // then writes the file into the upload folder and replies. An upload line that comes through the
  // listener is decoded on the console's decoding thread, so that megabytes of base64 never hold up a
  // frame; only the store runs on the main thread. Virtual so that a test can see where it runs.
  virtual UploadRequest readUploadRequest(const std::string& text) const;
  void storeUpload(int socket, const UploadRequest& request);
  // The arguments ask for the command's help ("-h" or "help" as the first word).
  static bool asksForHelp(const std::string& arguments);
  // The most bytes one upload may bring; 0 keeps the current limit.
  void assignUploadLimit(std::size_t bytes);
  std::size_t readUploadLimit() const { return uploadLimit.load(); }
  // How long the listener waits for the rest of a command line a client has begun before it closes
  // the connection; a client idle between commands is never timed out.
  void assignClientTimeout(std::chrono::milliseconds timeout);

  // The listener: loopback only; port 0 picks a free one. False (with a log line) when it cannot listen.
  bool listenOnLoopback(std::uint16_t port);
  std::uint16_t readListeningPort() const { return listeningPort; }
  bool isRunning() const { return running.load(); }
  void addClientSocket(int socket);
  std::vector<int> readClientSockets() const;

private:
  // What the listener knows of one client; its thread alone touches these.
  struct ClientInput
  {
    // The command line received so far.
    std::string line;
    // Bytes that came after a line whose command still runs; read once it has finished.
    std::string held;
    // The line passed its limit: the rest of it is dropped up to its line feed.
    bool discarding = false;
    std::chrono::steady_clock::time_point lastArrival;
  };

  void buildCommands();
  void closeClient(int socket);
  void runTransport();
  void acceptClient();
  // Reads what the client sent (without waiting) and handles every line it completes.
  void receiveFrom(int socket, ClientInput& input);
  // Handles the bytes in order until a command is posted; what follows it is held until it finished.
  void consumeBytes(int socket, ClientInput& input, const char* bytes, std::size_t length);
  void finishLine(int socket, std::string line);
  void closeTimedOutClients();
  std::size_t lineLimitFor(const std::string& line) const;
  bool isBusy(int socket) const;
  bool isListed(int socket) const;
  // The main thread's scheduler, or null after telling the client that no main thread runs commands.
  Scheduler* mainSchedulerFor(int socket);
  void markBusy(int socket);
  void postForClient(int socket, std::function<void()> job);
  // The job wrapped as the client's command on the main thread: it does nothing once the console has
  // gone, and afterwards sends the prompt and lets the listener read the client again.
  std::function<void()> asClientCommand(int socket, std::function<void()> job);
  // Decodes the upload on the decoding thread, then stores it on the main thread as the client's command.
  void postUpload(int socket, std::string arguments);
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
  void handleUpload(int socket, const std::string& arguments);

  char commandSeparator = '|';
  mutable std::mutex clientLock;
  std::vector<int> clientSockets;
  std::set<int> busySockets;
  // The listener thread's own record of each client's input.
  std::map<int, ClientInput> clientInputs;
  // The client whose command runs now on the main thread, and whether that command sent the prompt
  // itself (the listener then sends none).
  std::atomic<int> commandSocket{-1};
  std::atomic<bool> commandSentPrompt{false};
  std::atomic<std::size_t> uploadLimit{kDefaultUploadLimit};
  std::atomic<std::int64_t> clientTimeoutMilliseconds{kDefaultClientTimeout.count()};
  // Set by "exit" so that the finished command sends no prompt to a closed socket.
  bool closedByCommand = false;
  std::thread worker;
  // Made by the listener on the first upload; only the listener hands it work.
  std::unique_ptr<BackgroundTaskPool::TaskQueue> uploadDecoder;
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
