// The parser: objects, properties, braces on other lines, import and set statements, messages for
// broken statements without reading past the tokens, and refusal of runaway nesting.
#include "engine/particles/script/ScriptParser.h"

#include "tests/engine/particles/script/ScriptTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

struct ParseCase
{
  const char* what;
  std::string text;
  // Expected dump: each node is its kind, a colon and its text, with its children in parentheses.
  // W:a(W:1) is the word a with the word 1 as its child.
  std::string tree;
};

TEST(ScriptParser, BuildsObjectsAndProperties)
{
  // Braces are children of the object they belong to, and the block's contents hang under Open. In
  // "a { p 1 }" the closing brace therefore ends p and becomes a child of a, next to Open. Quoted
  // text loses its quotes except after a colon, where the base name keeps them.
  const ParseCase cases[] = {
      {"object with one property", "system s1\n{\n    emission_rate 10\n}\n",
       "W:system(W:s1 Open:{(W:emission_rate(W:10)) Close:})"},
      {"brace on the line after a type word", "emitter Box\n{\n rate 1\n}",
       "W:emitter(W:Box Open:{(W:rate(W:1)) Close:})"},
      {"a property followed by a brace on the next line becomes an object", "a {\n p 1\n {\n q 2\n }\n}\n",
       "W:a(Open:{(W:p(W:1 Open:{(W:q(W:2)) Close:})) Close:})"},
      {"a closing brace on a property line ends property and block", "a\n{\n p 1 }\n",
       "W:a(Open:{(W:p(W:1)) Close:})"},
      {"brace, property and closing brace on one line", "a { p 1 }\nb 2\n",
       "W:a(Open:{(W:p(W:1)) Close:}) W:b(W:2)"},
      {"import with target, skipped token and quoted source", "import x y \"f.pu\"\n",
       "Import:import(W:x Q:f.pu)"},
      {"set with variable and value", "set $v \"5 5\"\n", "Set:set(Var:$v Q:5 5)"},
      {"a variable starting a statement is skipped", "$v\nx $v\n", "W:x(Var:$v)"},
      {"colon and base names", "emitter Box e1 : base1 \"b2\"\n{\n}\n",
       "W:emitter(W:Box W:e1 Colon::(W:base1 Q:\"b2\") Open:{ Close:})"},
      {"quoted values lose their quotes", "texture \"my file.png\"\n", "W:texture(Q:my file.png)"},
      {"surplus closing brace at top level", "}\n", "Close:}"},
      {"missing closing brace", "a {\n p 1\n", "W:a(Open:{(W:p(W:1)))"},
      {"blank and comment lines between statements", "a 1\n\n// x\n\nb 2\n", "W:a(W:1) W:b(W:2)"},
  };
  for (const ParseCase& c : cases)
    EXPECT_EQ(pscripttest::parseDump(c.text), c.tree) << c.what;
}

TEST(ScriptParser, ParentPointersFollowThePlaceOfEachNode)
{
  engine::ScannedTokenList tokens;
  // The closing brace shares a line with the property, so the parser has to climb out of both p
  // and the block before it places the brace under a.
  engine::ScriptScanner::scanText("a x\n{\n p 1 }\n", "f.pu", tokens);
  engine::ParsedNodeList nodes;
  ASSERT_TRUE(engine::ScriptParser::parse(nodes, tokens));
  // A std::function because the lambda calls itself by name; it is captured by reference, so it
  // must not outlive this variable.
  std::function<void(const engine::ParsedNode&)> check = [&](const engine::ParsedNode& node)
  {
    for (const auto& child : node.children)
    {
      EXPECT_EQ(child->parent, &node) << child->text;
      check(*child);
    }
  };
  ASSERT_EQ(nodes.size(), 1u);
  // A null parent marks a top-level node.
  EXPECT_EQ(nodes[0]->parent, nullptr);
  check(*nodes[0]);
  // Child 0 of a is the word x and child 1 the opening brace, whose first child is p, on the third
  // line of the text.
  EXPECT_EQ(nodes[0]->children[1]->children[0]->line, 3u);
  EXPECT_EQ(nodes[0]->children[1]->children[0]->sourceName, "f.pu");
}

struct BrokenCase
{
  const char* what;
  std::string text;
  // What is still built from the broken statement: a message does not discard the nodes made
  // before it.
  std::string tree;
  // Compared with the whole captured output, so a trailing newline counts, and some messages have
  // none.
  std::string message;
};

TEST(ScriptParser, BrokenStatementsPrintTheirMessageAndStopAtTheEnd)
{
  // An import needs a target, a skipped token and a source. "import a b" has only two words after
  // the keyword, so b is not taken as the source and the tree keeps just a. "set x y" prints its
  // message yet still yields both nodes, with x treated as the variable.
  const BrokenCase cases[] = {
      {"import alone", "import", "Import:import",
       "Except,expected import target at line :1,ScriptParser::parse"},
      {"import without source", "\nimport a", "Import:import(W:a)",
       "expected import source at line :2,ScriptParser::parse"},
      {"import one token short", "import a b", "Import:import(W:a)",
       "expected import source at line :1,ScriptParser::parse"},
      {"import with a brace as target", "import { b c\n", "Import:import(Q: W:c)",
       "Except,expected import target at line :1,ScriptParser::parse"},
      {"set alone", "set", "Set:set", "Exception"},
      {"set without value", "set $v", "Set:set(Var:$v)",
       "expected variable value at line 1 ScriptParser::parse\n"},
      {"set with a word for the variable", "set x y\n", "Set:set(Var:x W:y)", "Exception"},
      {"colon at the end", "a :", "W:a(Colon::)",
       "expected object identifier at line 1 ScriptParser::parse\n"},
      {"colon before a brace", "a :\n{\n}\n", "W:a(Colon:: Open:{ Close:})",
       "expected object identifier at line 1 ScriptParser::parse\n"},
  };
  for (const BrokenCase& c : cases)
  {
    // Filled inside the lambda, so one parse gives both the tree and the output.
    std::string tree;
    const std::string out = testsupport::capturedLog([&] { tree = pscripttest::parseDump(c.text); });
    EXPECT_EQ(tree, c.tree) << c.what;
    EXPECT_EQ(out, c.message) << c.what;
  }
}

std::string nestedObjects(int depth)
{
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += "o\n{\n";
  text += "p 1\n";
  for (int i = 0; i < depth; ++i)
    text += "}\n";
  return text;
}

TEST(ScriptParser, RefusesRunawayNestingWithFileAndLine)
{
  // Each object takes two levels (keyword and block), the innermost property one more.
  const int allowed = static_cast<int>(engine::ScriptParser::maxNestingDepth / 2) - 1;
  engine::ScannedTokenList tokens;
  engine::ScriptScanner::scanText(nestedObjects(allowed), "deep.pu", tokens);
  engine::ParsedNodeList nodes;
  // With 256 levels allowed this is 127 objects: 254 levels, and the property makes 255. One
  // object more would put the property on level 257.
  EXPECT_TRUE(engine::ScriptParser::parse(nodes, tokens));
  EXPECT_EQ(nodes.size(), 1u);

  tokens.clear();
  engine::ScriptScanner::scanText("first 1\n" + nestedObjects(5000), "deeper.pu", tokens);
  engine::ParsedNodeList refused;
  // Starts as true, so that the false below can only come from the parser.
  bool parsed = true;
  const std::string out =
      testsupport::capturedLog([&] { parsed = engine::ScriptParser::parse(refused, tokens); });
  EXPECT_FALSE(parsed);
  EXPECT_TRUE(refused.empty()) << "nothing of a refused file is kept";
  // The 129th object's keyword, on line 2 × 129, is the 257th level.
  EXPECT_EQ(out, "ScriptParser: deeper.pu line 258 nests deeper than 256 levels; the file is refused\n");
}

} // namespace
