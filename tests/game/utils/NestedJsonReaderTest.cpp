/*
 * Runs JSON texts and files through a streaming reader that sends each parse event to the current
 * handler, and checks the events, the error text and the logged warning. Handlers share one value
 * between them by pushing a child, which takes the events that follow, and by popping themselves
 * when their own value ends, which returns control to the parent. The recording handlers of a test
 * write into a single trace, so the order of events across handlers is compared as one list. A
 * read succeeds only if the JSON is valid, no handler refuses an event, and the root has popped by
 * the end, neither earlier nor later. The log capture is created before the read so that it sees
 * the warnings of that read.
 */
#include "game/utils/NestedJsonReader.h"

#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace z2d::utils
{
namespace
{

using testing::fixture;
using testing::LogCapture;
using testing::TempFolder;

// A handler that overrides nothing but its name: every event takes the default.
class Bare final : public JsonHandler
{
public:
  // The name becomes the prefix of the error text, as in "Bare: Did not expect Null here."
  std::string name() override { return "Bare"; }
};

// A handler that accepts every event, writes each into a shared trace as "Name.Event(arg)", pops
// itself when the value it was given ends (unless told not to), and pushes a child on a string
// equal to one of its child keys.
class Recorder final : public JsonHandler
{
public:
  // The trace is kept by reference, so it must outlive the recorder. Handing the same vector to
  // several recorders is what interleaves their events.
  Recorder(std::string handlerName, std::vector<std::string>& trace)
      : name_(std::move(handlerName)), trace_(trace)
  {
  }

  // The pointers are not owned: a child has to live until the read is over. Lookup happens on any
  // string event, so a string value equal to a key here pushes the child just as an object key
  // does.
  std::map<std::string, Recorder*> children;
  // When false, the recorder stays current after its value has ended, which the reader must
  // report.
  bool popAtEnd = true;
  // Pop already on this string, before the value has ended.
  std::string popEarlyOn;
  // Report this message and stop on this string.
  std::string failOn;
  // When false, the refusal is only a false return, leaving the reader to find a message of its
  // own.
  bool reportBeforeFailing = true;

  std::string name() override { return name_; }

  bool Null() override { return scalar("Null()"); }
  bool Bool(bool b) override { return scalar(std::string("Bool(") + (b ? "true" : "false") + ")"); }
  bool Int(int32_t i) override { return scalar("Int(" + std::to_string(i) + ")"); }
  bool Uint(uint32_t u) override { return scalar("Uint(" + std::to_string(u) + ")"); }
  bool Int64(int64_t i) override { return scalar("Int64(" + std::to_string(i) + ")"); }
  bool Uint64(uint64_t u) override { return scalar("Uint64(" + std::to_string(u) + ")"); }
  // std::to_string writes six decimals, so 5.0 is traced as "5.000000".
  bool Double(double d) override { return scalar("Double(" + std::to_string(d) + ")"); }
  // Object keys and string values both arrive here. The string is recorded before anything is
  // decided, so a refused one still shows in the trace; refusing comes before popping early, and
  // that before pushing a child.
  bool String(const char* text, uint32_t length, bool copy) override
  {
    // Built from the length, not up to a terminator, so a NUL inside the string is kept.
    const std::string value(text, length);
    // A string passed with copy false would be traced with ",nocopy", so the expected lists also
    // pin down that copy is true.
    record("String(" + value + (copy ? "" : ",nocopy") + ")");
    if (value == failOn)
    {
      if (reportBeforeFailing)
      {
        reportError("refused " + value);
      }
      return false;
    }
    if (value == popEarlyOn)
    {
      // Returns at once: this handler is no longer current, so it must neither push a child nor
      // pop a second time.
      popHandler();
      return true;
    }
    const auto child = children.find(value);
    if (child != children.end())
    {
      // The child receives events from the next one on, which after a key is the key's value. This
      // recorder's open_ stays as it is meanwhile, because the child counts its own brackets.
      pushSubHandler(child->second);
      return true;
    }
    // At depth 0 the string is the whole value given to this handler, so it pops. Keys and strings
    // inside a container come with open_ above 0 and leave it current.
    return open_ > 0 || !popAtEnd ? true : (popHandler(), true);
  }
  bool StartObject() override { return start("StartObject"); }
  bool EndObject(uint32_t count) override { return end("EndObject", count); }
  bool StartArray() override { return start("StartArray"); }
  bool EndArray(uint32_t count) override { return end("EndArray", count); }
  // Calls the child's name, so the child must still be alive after it has popped.
  bool subHandlerFinished(JsonHandler* child) override
  {
    record("subHandlerFinished(" + child->name() + ")");
    return true;
  }
  void abandon() override { record("abandon"); }

private:
  void record(const std::string& event) { trace_.push_back(name_ + "." + event); }
  // A scalar ends the handler's value only at depth 0: for the text 5 it pops, while the 5 in [5]
  // arrives with open_ at 1 and does not.
  bool scalar(const std::string& event)
  {
    record(event);
    if (open_ == 0 && popAtEnd)
    {
      popHandler();
    }
    return true;
  }
  bool start(const char* event)
  {
    record(event);
    ++open_;
    return true;
  }
  // For {"a": [1]} open_ rises to 2, falls to 1 at the inner bracket, where nothing happens, and
  // to 0 at the brace, where the handler pops. The event is recorded first, so it stands in the
  // trace ahead of the parent's subHandlerFinished.
  bool end(const char* event, uint32_t count)
  {
    record(std::string(event) + "(" + std::to_string(count) + ")");
    if (--open_ == 0 && popAtEnd)
    {
      popHandler();
    }
    return true;
  }

  std::string name_;
  std::vector<std::string>& trace_;
  // Brackets opened and not yet closed for this handler. It is back at 0 after a complete value,
  // which makes the recorder reusable; a read that fails inside a container leaves it raised, so
  // such a recorder can't serve another read.
  int open_ = 0;
};

TEST(NestedJsonReader, RoutesEachNumberToItsEvent)
{
  // The rows sit on both sides of each limit. 4294967295 still fits 32 unsigned bits and
  // 4294967296 moves to Uint64; -2147483648 is the last Int and one below it is Int64;
  // 18446744073709551616 is one past the largest Uint64 and becomes a Double. A fraction or
  // exponent makes a Double even when the value is whole, as in 5.0 and 1e3.
  const std::pair<const char*, const char*> cases[] = {
      {"5", "Uint(5)"},
      {"0", "Uint(0)"},
      {"4294967295", "Uint(4294967295)"},
      {"-5", "Int(-5)"},
      {"-2147483648", "Int(-2147483648)"},
      {"4294967296", "Uint64(4294967296)"},
      {"-2147483649", "Int64(-2147483649)"},
      {"5.0", "Double(5.000000)"},
      {"1e3", "Double(1000.000000)"},
      {"18446744073709551616", "Double(18446744073709551616.000000)"},
  };
  for (const auto& [text, event] : cases)
  {
    SCOPED_TRACE(text);
    LogCapture log;
    std::vector<std::string> trace;
    Recorder root("Root", trace);
    NestedJsonReader reader;
    ASSERT_TRUE(reader.read(DataSource(text, "number"), &root)) << reader.error();
    EXPECT_EQ(trace, std::vector<std::string>{std::string("Root.") + event});
    EXPECT_TRUE(log.warnings().empty());
  }
}

TEST(NestedJsonReader, DefaultEventReportsAndStops)
{
  // The number rows are picked so that each reaches a different event. The first event already
  // stops the read, so for "{}" and "[]" it is the start that is refused, and the end events need
  // a test of their own.
  const std::pair<const char*, const char*> cases[] = {
      {"null", "Null"},         {"true", "Bool"},         {"-1", "Int"},     {"1", "Uint"},
      {"-4294967296", "Int64"}, {"4294967296", "Uint64"}, {"0.5", "Double"}, {"\"s\"", "String"},
      {"{}", "StartObject"},    {"[]", "StartArray"},
  };
  for (const auto& [text, event] : cases)
  {
    SCOPED_TRACE(text);
    LogCapture log;
    Bare root;
    NestedJsonReader reader;
    EXPECT_FALSE(reader.read(DataSource(text, "inline"), &root));
    const std::string expected = std::string("Bare: Did not expect ") + event + " here.";
    EXPECT_EQ(reader.error(), expected);
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"Can't parse 'inline': " + expected + "   line 1, col 1"});
  }
}

// Accepts the opening of its value and nothing else, to reach the default end events.
class OpenOnly final : public JsonHandler
{
public:
  // With "{}" the start is accepted and the inherited EndObject is then the one that reports.
  std::string name() override { return "OpenOnly"; }
  bool StartObject() override { return true; }
  bool StartArray() override { return true; }
};

TEST(NestedJsonReader, DefaultEndEventsReportAndStop)
{
  LogCapture log;
  OpenOnly root;
  NestedJsonReader reader;
  EXPECT_FALSE(reader.read(DataSource("{}", "inline"), &root));
  EXPECT_EQ(reader.error(), "OpenOnly: Did not expect EndObject here.");
  // The same reader is used again after a failure: the new error must replace the old one.
  EXPECT_FALSE(reader.read(DataSource("[]", "inline"), &root));
  EXPECT_EQ(reader.error(), "OpenOnly: Did not expect EndArray here.");
}

TEST(NestedJsonReader, KeysAndStringsArriveDecodedWithTheirLength)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  NestedJsonReader reader;
  // In the raw literal the escapes reach the parser unchanged. The value decodes to five bytes: a,
  // two for the accented letter, a NUL and b.
  const char* text = R"({"k\"ey": "a\u00e9\u0000b", "n": null, "f": false})";
  ASSERT_TRUE(reader.read(DataSource(text, "inline"), &root)) << reader.error();
  // The NUL is joined on as a one-character string, because building a std::string from a plain
  // literal would stop at it. Keys show up as String events like values, and the 3 in EndObject
  // counts members, not events.
  const std::vector<std::string> expected{"Root.StartObject",
                                          "Root.String(k\"ey)",
                                          std::string("Root.String(a\xc3\xa9") + std::string(1, '\0') + "b)",
                                          "Root.String(n)",
                                          "Root.Null()",
                                          "Root.String(f)",
                                          "Root.Bool(false)",
                                          "Root.EndObject(3)"};
  EXPECT_EQ(trace, expected);
}

TEST(NestedJsonReader, ChildPushedOnKeyReturnsControlToItsParent)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  Recorder child("Child", trace);
  root.children["child"] = &child;
  NestedJsonReader reader;
  // After the child's object the parent opens and closes an array of its own: with a wrongly
  // restored depth its closing bracket would end the parent's value early.
  const char* text = R"({"child": {"x": [1]}, "after": [2, {}], "last": 3})";
  ASSERT_TRUE(reader.read(DataSource(text, "inline"), &root)) << reader.error();
  // Root sees the key, Child sees the whole object, and Root is told straight after Child's
  // closing brace. The brackets of "after" take Root from depth 1 to 3 and back to 1, so it is the
  // last brace that ends its value.
  const std::vector<std::string> expected{
      "Root.StartObject",   "Root.String(child)", "Child.StartObject",
      "Child.String(x)",    "Child.StartArray",   "Child.Uint(1)",
      "Child.EndArray(1)",  "Child.EndObject(1)", "Root.subHandlerFinished(Child)",
      "Root.String(after)", "Root.StartArray",    "Root.Uint(2)",
      "Root.StartObject",   "Root.EndObject(0)",  "Root.EndArray(2)",
      "Root.String(last)",  "Root.Uint(3)",       "Root.EndObject(3)"};
  EXPECT_EQ(trace, expected);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(NestedJsonReader, ChildGivenAScalarPopsOnIt)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  Recorder child("Child", trace);
  root.children["v"] = &child;
  NestedJsonReader reader;
  ASSERT_TRUE(reader.read(DataSource(R"({"v": -7, "w": 1})", "inline"), &root)) << reader.error();
  // Child gets -7 at depth 0 and pops without having seen a bracket. Control is back with Root
  // before the key "w" arrives.
  const std::vector<std::string> expected{
      "Root.StartObject", "Root.String(v)", "Child.Int(-7)",    "Root.subHandlerFinished(Child)",
      "Root.String(w)",   "Root.Uint(1)",   "Root.EndObject(2)"};
  EXPECT_EQ(trace, expected);
}

// Pushes its child from inside the StartObject that opens the child's value.
class PushOnStart final : public JsonHandler
{
public:
  explicit PushOnStart(JsonHandler* child) : child_(child) {}
  std::string name() override { return "PushOnStart"; }
  bool StartArray() override { return true; }
  // The opening brace has already been delivered to this handler, so the child would never see it;
  // it is handed on by hand. Without that, the child's count for {"a": {"c": 1}} would reach 0 at
  // the inner brace and it would pop one level early.
  bool StartObject() override
  {
    pushSubHandler(child_);
    return child_->StartObject();
  }
  // No depth count is needed: the objects in the array go to the child, so the bracket that
  // arrives here is the root's own.
  bool EndArray(uint32_t) override
  {
    popHandler();
    return true;
  }
  bool subHandlerFinished(JsonHandler*) override
  {
    ++finished;
    return true;
  }
  int finished = 0;

private:
  JsonHandler* child_;
};

TEST(NestedJsonReader, ChildPushedInStartObjectOwnsTheObjectJustOpened)
{
  LogCapture log;
  // Accepts one object whose StartObject its parent hands on, with objects inside it, and pops
  // at its own closing brace.
  struct Element final : public JsonHandler
  {
    int open = 0;
    std::string name() override { return "Element"; }
    bool StartObject() override
    {
      ++open;
      return true;
    }
    bool String(const char*, uint32_t, bool) override { return true; }
    bool Uint(uint32_t) override { return true; }
    bool EndObject(uint32_t) override
    {
      // For the first element open goes 1, 2, 1, 0 and the pop comes at the outer brace. The next
      // element then starts from 0 again with the same handler.
      if (--open == 0)
      {
        popHandler();
      }
      return true;
    }
  } element;
  PushOnStart root(&element);
  NestedJsonReader reader;
  ASSERT_TRUE(reader.read(DataSource(R"([{"a": {"c": 1}}, {"b": 2}])", "inline"), &root)) << reader.error();
  // One finish per array element. A child that popped at the inner brace would leave the outer one
  // to a root that does not accept EndObject.
  EXPECT_EQ(root.finished, 2);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(NestedJsonReader, RootThatPopsAtItsClosingBraceSucceeds)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  NestedJsonReader reader;
  // The root pops while handling its last event, so at the end of the document there is no current
  // handler, and that must count as success.
  EXPECT_TRUE(reader.read(DataSource(R"({"a": [1, 2]})", "inline"), &root));
  EXPECT_TRUE(log.warnings().empty());
}

TEST(NestedJsonReader, HandlerThatDoesNotPopAtItsEndFails)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  // The JSON is valid and every event is accepted; the one thing missing is the pop.
  root.popAtEnd = false;
  NestedJsonReader reader;
  EXPECT_FALSE(reader.read(DataSource(R"({"a": [1, 2]})", "inline"), &root));
  // This message comes from the reader itself, so the handler's name stands at its end and not as
  // a prefix.
  EXPECT_EQ(reader.error(), "Did not find end of Root");
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Can't parse 'inline': Did not find end of Root   line 1, col 1"});

  // The same after a child has come and gone: the parent's depth is restored, not left higher.
  trace.clear();
  Recorder child("Child", trace);
  root.children["c"] = &child;
  // Child still pops at its own end, so the error must name Root, the handler left current.
  EXPECT_FALSE(reader.read(DataSource(R"({"c": {"d": 1}})", "inline"), &root));
  EXPECT_EQ(reader.error(), "Did not find end of Root");
}

TEST(NestedJsonReader, FailureAbandonsWaitingHandlersMostRecentFirst)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  Recorder middle("Middle", trace);
  Recorder leaf("Leaf", trace);
  root.children["m"] = &middle;
  middle.children["l"] = &leaf;
  leaf.failOn = "bad";
  NestedJsonReader reader;
  EXPECT_FALSE(reader.read(DataSource(R"({"m": {"l": {"bad": 1}}})", "inline"), &root));
  EXPECT_EQ(reader.error(), "Leaf: refused bad");
  // The last three entries suffice: Leaf refuses the string, then the waiting handlers follow from
  // the innermost outwards. Leaf was current, not waiting, so no abandon of its own may come
  // between.
  const std::vector<std::string> tail(trace.end() - 3, trace.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Leaf.String(bad)", "Middle.abandon", "Root.abandon"}));
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Can't parse 'inline': Leaf: refused bad   line 1, col 1"});
}

TEST(NestedJsonReader, SyntaxErrorAlsoAbandonsTheWaitingHandlers)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  Recorder child("Child", trace);
  root.children["c"] = &child;
  NestedJsonReader reader;
  EXPECT_FALSE(reader.read(DataSource(R"({"c": {"d": 1,}})", "inline"), &root));
  // The parser fails after the comma, while Child is current and Root waits. Root is abandoned and
  // Child is not, the same split as when a handler refuses an event.
  EXPECT_EQ(trace.back(), "Root.abandon");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "Child.abandon"), 0);
}

TEST(NestedJsonReader, HandlerStoppingWithoutMessageGivesTheParserText)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  root.failOn = "x";
  root.reportBeforeFailing = false;
  NestedJsonReader reader;
  // The handler returns false with no message, so the error falls back to the JSON library's own
  // text for a parse that was terminated.
  EXPECT_FALSE(reader.read(DataSource(R"(["x"])", "inline"), &root));
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Can't parse 'inline': JSON error 'Terminate parsing due to "
                                     "Handler error.'   line 1, col 1"});
}

TEST(NestedJsonReader, ValueAfterTheCurrentHandlerPoppedFailsTheRead)
{
  struct Case
  {
    const char* text;
    const char* message;
  };
  // Root pops on the key, leaving nobody to take its value. The message depends on what comes
  // next: a number or string, an object, or an array. In the last row no value follows, the text
  // is not valid JSON, and only the failure is checked, which the null message stands for.
  const Case cases[] = {
      {R"({"stop": 1})", "Value with no current handler"},
      {R"({"stop": "s"})", "Value with no current handler"},
      {R"({"stop": {}})", "Started object with no current handler"},
      {R"({"stop": []})", "Started array with no current handler"},
      {R"({"stop"})", nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    LogCapture log;
    std::vector<std::string> trace;
    Recorder root("Root", trace);
    root.popEarlyOn = "stop";
    NestedJsonReader reader;
    EXPECT_FALSE(reader.read(DataSource(c.text, "inline"), &root));
    if (c.message != nullptr)
    {
      EXPECT_EQ(reader.error(), c.message);
      EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("Can't parse 'inline': ") + c.message +
                                                         "   line 1, col 1"});
    }
  }
}

TEST(NestedJsonReader, EndAfterTheCurrentHandlerPoppedFailsTheRead)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  root.popEarlyOn = "stop";
  NestedJsonReader reader;
  // Here the string is an element, not a key, so the next event after the pop is the closing
  // bracket.
  EXPECT_FALSE(reader.read(DataSource(R"(["stop"])", "inline"), &root));
  EXPECT_EQ(reader.error(), "Ended object with no current handler");
}

// Pops itself and then reports: with no current handler the message stands alone.
class PopThenReport final : public JsonHandler
{
public:
  std::string name() override { return "PopThenReport"; }
  bool Uint(uint32_t) override
  {
    // The order is the point of this handler: reported before the pop, the message would carry the
    // handler's name.
    popHandler();
    reportError("late");
    return false;
  }
};

TEST(NestedJsonReader, ErrorReportedWithNoCurrentHandlerHasNoNamePrefix)
{
  LogCapture log;
  PopThenReport root;
  NestedJsonReader reader;
  EXPECT_FALSE(reader.read(DataSource("1", "inline"), &root));
  EXPECT_EQ(reader.error(), "late");
}

TEST(NestedJsonReader, HandlersAreReusableAndHooksEndWithTheRead)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  Recorder child("Child", trace);
  root.children["c"] = &child;
  // Each round uses a new reader but the same handlers, which works because their depth is back at
  // 0 after a complete read.
  for (int i = 0; i < 2; ++i)
  {
    NestedJsonReader reader;
    EXPECT_TRUE(reader.read(DataSource(R"({"c": [1]})", "inline"), &root)) << reader.error();
  }
  // Outside a read the hand-over operations do nothing.
  root.pushSubHandler(&child);
  root.popHandler();
  root.reportError("ignored");
  // Covers both reads and the three calls after them: the error reported outside a read leaves no
  // warning.
  EXPECT_TRUE(log.warnings().empty());
}

TEST(NestedJsonReader, SyntaxErrorsInFilesAreLocated)
{
  const std::string jsonError = "JSON error '";
  // Lines and columns count from 1. Where the text is taken from the JSON library, the check is
  // that its message for content after the root is passed on with the right place.
  const std::pair<const char*, std::string> cases[] = {
      {"empty.json", "The document is empty.'   line 1, col 1"},
      {"two-roots.json",
       std::string(rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular)) +
           "'   line 1, col 4"},
      {"comment.json", "Missing a name for object member.'   line 2, col 3"},
      {"trailing-comma.json", "Invalid value.'   line 1, col 7"},
      {"missing-name-line3.json", "Missing a name for object member.'   line 3, col 1"},
      // A file cut short fails just past its last character.
      {"unclosed.json", "Missing a comma or '}' after an object member.'   line 2, col 1"},
      {"cut-mid-member.json", "Missing a closing quotation mark in string.'   line 4, col 18"},
      // The parser stops at a NUL byte; what follows it is content after the document.
      {"nul-then-junk.json",
       std::string(rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular)) +
           "'   line 1, col 3"},
      {"nul-on-line2.json",
       std::string(rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular)) +
           "'   line 2, col 1"},
  };
  for (const auto& [file, message] : cases)
  {
    SCOPED_TRACE(file);
    LogCapture log;
    std::vector<std::string> trace;
    Recorder root("Root", trace);
    NestedJsonReader reader;
    // The warning shows the name given to the source, "shown", and not the file that was opened.
    EXPECT_FALSE(reader.read(DataSource(fixture(file), "shown"), &root));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Can't parse 'shown': " + jsonError + message});
  }
}

TEST(NestedJsonReader, HandlerErrorInAFileIsLocated)
{
  LogCapture log;
  // Numbers and the array's start are accepted, so the read gets as far as the null, where the
  // default event refuses. A handler's error is placed in the file in the same way as a syntax
  // error.
  struct NoNull final : public JsonHandler
  {
    std::string name() override { return "NoNull"; }
    bool StartArray() override { return true; }
    bool Uint(uint32_t) override { return true; }
  } root;
  NestedJsonReader reader;
  EXPECT_FALSE(reader.read(DataSource(fixture("null-on-line3.json"), "shown"), &root));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{
                                "Can't parse 'shown': NoNull: Did not expect Null here.   line 3, col 5"});
}

TEST(NestedJsonReader, TextSourceErrorsAreAlwaysLineOneColumnOne)
{
  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  NestedJsonReader reader;
  EXPECT_FALSE(reader.read(DataSource("{\n\"a\": 1,\n}\n", "text"), &root));
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Can't parse 'text': JSON error 'Missing a name for object "
                                     "member.'   line 1, col 1"});
}

TEST(NestedJsonReader, MissingFileIsReportedAndNoHandlerIsCalled)
{
  LogCapture log;
  TempFolder folder;
  // The folder acts as the bundle, which is why the warning shows "data/missing.json" without the
  // folder's path.
  testing::ScopedEnv bundle("BUNDLE_DIR", folder.path());
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  NestedJsonReader reader;
  EXPECT_FALSE(reader.readFile(folder.path("data/missing.json"), &root));
  // Empty means that the root was not even abandoned: the read ended before any handler took part.
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Can't open 'data/missing.json'"});
}

TEST(NestedJsonReader, ReadFileNamesTheSourceRelativeToTheBundle)
{
  LogCapture log;
  TempFolder folder;
  testing::ScopedEnv bundle("BUNDLE_DIR", folder.path());
  const std::string inside = folder.writeFile("data/broken.json", "[1,]");
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  NestedJsonReader reader;
  EXPECT_FALSE(reader.readFile(inside, &root));
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind with position 0 can match only at the start, so this is a test for a prefix; the rest of
  // the JSON message is left open.
  EXPECT_EQ(log.warnings()[0].rfind("Can't parse 'data/broken.json': JSON error", 0), 0u)
      << log.warnings()[0];

  TempFolder elsewhere;
  const std::string outside = elsewhere.writeFile("ok.json", "[1]");
  // A new recorder is needed because the failed "[1,]" left root with one bracket still open. Its
  // depth would go from 2 to 1 at the end of "[1]", and it would not pop.
  Recorder fresh("Fresh", trace);
  // Empties the log so that the first warning checked further down belongs to bad.json.
  log.clear();
  EXPECT_TRUE(reader.readFile(outside, &fresh));
  EXPECT_EQ(trace.back(), "Fresh.EndArray(1)");
  Recorder another("Another", trace);
  EXPECT_FALSE(reader.readFile(elsewhere.writeFile("bad.json", "[1,]"), &another));
  // A file outside the bundle folder is named by its full path.
  EXPECT_EQ(log.warnings().at(0).rfind("Can't parse '" + elsewhere.path("bad.json") + "'", 0), 0u);
}

} // namespace
} // namespace z2d::utils

namespace z2d::utils
{
namespace
{

// A streamed read stops at the first bracket past the limit: the handlers waiting are abandoned as
// on any failure, and one line names the source and the depth. At the limit the read goes through.
TEST(NestedJsonReader, StopsAtTheNestingLimitAndReadsUpToIt)
{
  for (const std::string& text : {testsupport::nestedArrays(300000), testsupport::nestedObjects(300000)})
  {
    LogCapture log;
    std::vector<std::string> trace;
    Recorder root("Root", trace);
    NestedJsonReader reader;
    EXPECT_FALSE(reader.read(DataSource(text.c_str(), "Uncompressed file from saves/deep.bin"), &root));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Can't parse: 'Uncompressed file from saves/deep.bin' "
                                                       "nests deeper than 256 levels   line 1, col 1"});
    // Exactly 256 starts are traced: the bracket that would open level 257 ends the read without
    // reaching the handler.
    EXPECT_EQ(std::count(trace.begin(), trace.end(), text[0] == '[' ? "Root.StartArray" : "Root.StartObject"),
              256);
  }

  LogCapture log;
  std::vector<std::string> trace;
  Recorder root("Root", trace);
  NestedJsonReader reader;
  const std::string deepest = testsupport::nestedArrays(256);
  // 256 levels are the most that pass. Reading them to the end also shows that the limit applies
  // to brackets open at once and is not hit on the way back out.
  EXPECT_TRUE(reader.read(DataSource(deepest.c_str(), "text"), &root));
  EXPECT_TRUE(log.warnings().empty());
  EXPECT_EQ(trace.back(), "Root.EndArray(1)") << "closed down to the outermost array";
}

} // namespace
} // namespace z2d::utils

namespace z2d::utils
{
namespace
{

// A file that starts with a whole byte-order mark is read as if it had none; one that starts with a
// stray byte of a mark is damaged, refused at that byte, from a file as from a text.
TEST(NestedJsonReader, PassesOverAByteOrderMarkAndRefusesAStrayByteOfOne)
{
  struct Case
  {
    std::string text;
    bool read;
    // Where a file is refused: the stray byte's column.
    int column;
  };
  // In the last row the mark takes up columns 1 to 3, so the extra byte is refused at column 4. An
  // incomplete mark is refused at its first byte, column 1, even when its second byte fits. The
  // digit after some bytes is written \x31 because a plain 1 would be read as part of the hex
  // escape before it.
  const Case cases[] = {
      {"\xEF\xBB\xBF[1]", true, 0}, {"\xEF[1]", false, 1},      {"\xBB[1]", false, 1},
      {"\xBF\x31", false, 1},       {"\xEF\xBB\x31", false, 1}, {"\xEF\xBB\xBF\xBF[1]", false, 4},
  };
  TempFolder folder;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    const std::string path = folder.writeFile("first-bytes.json", c.text);
    // The same bytes are read twice, first from the file by its path and then as text. Passing
    // c_str() is what selects the text form; a std::string is taken as a path.
    for (const DataSource& source : {DataSource(path, "shown"), DataSource(c.text.c_str(), "shown")})
    {
      LogCapture log;
      std::vector<std::string> trace;
      Recorder root("Root", trace);
      NestedJsonReader reader;
      EXPECT_EQ(reader.read(source, &root), c.read);
      if (c.read)
      {
        EXPECT_EQ(trace, (std::vector<std::string>{"Root.StartArray", "Root.Uint(1)", "Root.EndArray(1)"}));
        EXPECT_TRUE(log.warnings().empty());
      }
      else
      {
        // A text source is always placed at its start.
        const int column = source.path.empty() ? 1 : c.column;
        EXPECT_EQ(log.warnings(),
                  std::vector<std::string>{"Can't parse 'shown': JSON error 'Invalid value.'   "
                                           "line 1, col " +
                                           std::to_string(column)});
      }
    }
  }
}

} // namespace
} // namespace z2d::utils
