/*
 * Builds the tree of parsed nodes from a flat token list with a two-state machine. In Ready the
 * next word starts a statement; in InObject the tokens that follow become children of that
 * statement until a line break or a brace ends it. ParseRun keeps the state and the current
 * parent, and each step consumes one or more tokens and returns the index of the next one.
 * Children are owned through unique_ptr, while parent links are raw pointers that lead back up the
 * tree. Nesting beyond the limit abandons the run and removes what it had added.
 */
#include "engine/particles/script/ScriptParser.h"

#include <cstdio>

namespace engine
{

namespace
{

// Ready means between statements, at the top level or inside a block; InObject means after a
// statement's first word, with that word's node as the current parent.
enum class ParseState
{
  Ready,
  InObject,
};

bool parseIsValueToken(const ScannedToken& token)
{
  return token.kind == ScannedTokenKind::Word || token.kind == ScannedTokenKind::Quoted;
}

// Quoted strings lose their quotation marks; words stay whole.
std::string parseStrippedText(const ScannedToken& token)
{
  if (token.kind == ScannedTokenKind::Word)
    return token.text;
  // Guards the subtraction below: with fewer than two characters there is no pair of marks to
  // remove. A token holding "a b" with its marks gives a b, and a bare pair of marks gives an
  // empty string.
  if (token.text.size() < 2)
    return std::string();
  return token.text.substr(1, token.text.size() - 2);
}

std::unique_ptr<ParsedNode> parseMakeNode(const ScannedToken& token, ParsedNodeKind kind, std::string text)
{
  auto node = std::make_unique<ParsedNode>();
  node->text = std::move(text);
  node->sourceName = token.sourceName;
  node->line = token.line;
  node->kind = kind;
  return node;
}

// A node for a token in a value position of an import or set statement.
std::unique_ptr<ParsedNode> parseMakeValueNode(const ScannedToken& token)
{
  const ParsedNodeKind kind =
      token.kind == ScannedTokenKind::Word ? ParsedNodeKind::Word : ParsedNodeKind::Quoted;
  return parseMakeNode(token, kind, parseStrippedText(token));
}

// Counts the node itself, so a top-level node has depth 1. A block adds two levels, one for the
// keyword node and one for its brace node: a property in a top-level object's body has depth 3.
std::uint32_t parseDepthOf(const ParsedNode* node)
{
  std::uint32_t depth = 0;
  for (; node != nullptr; node = node->parent)
    ++depth;
  return depth;
}

// State of a single parse. As an example, a line "system Foo", a block holding "enabled true" and
// a closing brace give one top-level node "system" with three children: the word Foo, the
// opening-brace node, which holds "enabled" with its child "true", and the closing-brace node.
class ParseRun
{
public:
  ParseRun(ParsedNodeList& output, const ScannedTokenList& tokens) : output(output), tokens(tokens) {}

  bool run()
  {
    // The list may already hold nodes from earlier parses. With 3 there on entry, a refusal erases
    // from index 3 on and leaves those alone.
    const std::size_t firstOutput = output.size();
    std::size_t i = 0;
    while (i < tokens.size())
    {
      // Each step returns an index greater than i, which is what makes the loop end. A new step
      // has to keep to that.
      i = state == ParseState::Ready ? stepReady(i) : stepInObject(i);
      if (refused)
      {
        output.erase(output.begin() + static_cast<std::ptrdiff_t>(firstOutput), output.end());
        return false;
      }
    }
    return true;
  }

private:
  // Gives the node to its parent's children, or to the output when there is no parent. The
  // returned pointer stays valid as the vectors grow, since they move only the unique_ptr and not
  // the node.
  ParsedNode* attach(std::unique_ptr<ParsedNode> node, ParsedNode* under)
  {
    node->parent = under;
    ParsedNode* raw = node.get();
    if (under != nullptr)
      under->children.push_back(std::move(node));
    else
      output.push_back(std::move(node));
    return raw;
  }

  // Makes the node the current parent, unless that would nest the file too deep.
  void descendInto(ParsedNode* node, const ScannedToken& token)
  {
    parent = node;
    // The node has to be attached already, because the depth is counted along its parent links. A
    // depth equal to the limit is still accepted. The check on each descent also bounds the length
    // of the walk in parseDepthOf().
    if (parseDepthOf(node) > ScriptParser::maxNestingDepth)
    {
      std::printf("ScriptParser: %s line %u nests deeper than %u levels; the file is refused\n",
                  token.sourceName.c_str(), static_cast<unsigned>(token.line),
                  static_cast<unsigned>(ScriptParser::maxNestingDepth));
      refused = true;
    }
  }

  const ScannedToken* tokenAt(std::size_t i) const { return i < tokens.size() ? tokens[i].get() : nullptr; }

  std::size_t stepReady(std::size_t i)
  {
    const ScannedToken& token = *tokens[i];
    // "import" and "set" are keywords only at the start of a statement; later on a line they reach
    // stepInObject() and become ordinary words.
    if (token.kind == ScannedTokenKind::Word && token.text == "import")
      return parseImport(i);
    if (token.kind == ScannedTokenKind::Word && token.text == "set")
      return parseSet(i);
    if (token.kind == ScannedTokenKind::Word)
    {
      ParsedNode* node = attach(parseMakeNode(token, ParsedNodeKind::Word, token.text), parent);
      descendInto(node, token);
      state = ParseState::InObject;
      return i + 1;
    }
    if (token.kind == ScannedTokenKind::CloseBrace)
    {
      // In Ready the parent is the brace node of the open block, so its parent is the object. The
      // closing node becomes the object's child, next to the opening one, and parsing continues in
      // whatever encloses the object. An unmatched brace at the top level has no grandparent and
      // becomes a top-level node.
      ParsedNode* grand = parent != nullptr ? parent->parent : nullptr;
      attach(parseMakeNode(token, ParsedNodeKind::CloseBrace, token.text), grand);
      parent = grand != nullptr ? grand->parent : nullptr;
      return i + 1;
    }
    // Line breaks between statements end up here, as does any other token that cannot start a
    // statement; they are passed over without a node.
    return i + 1;
  }

  std::size_t parseImport(std::size_t i)
  {
    const ScannedToken& importToken = *tokens[i];
    auto node = parseMakeNode(importToken, ParsedNodeKind::Import, "import");
    const ScannedToken* target = tokenAt(i + 1);
    // A token of the wrong kind is reported but still used as the target. Only running out of
    // tokens cuts the statement short, and then the node is attached with the children found so
    // far.
    if (target == nullptr || !parseIsValueToken(*target))
      std::printf("Except,expected import target at line :%d,ScriptParser::parse",
                  static_cast<int>(importToken.line));
    if (target == nullptr)
    {
      attach(std::move(node), parent);
      return tokens.size();
    }
    ParsedNode* holder = node.get();
    holder->children.push_back(parseMakeValueNode(*target));
    holder->children.back()->parent = holder;
    // The token between target and source is passed over unchecked.
    const ScannedToken* source = tokenAt(i + 3);
    if (source == nullptr || !parseIsValueToken(*source))
      std::printf("expected import source at line :%d,ScriptParser::parse",
                  static_cast<int>(importToken.line));
    if (source == nullptr)
    {
      attach(std::move(node), parent);
      return tokens.size();
    }
    holder->children.push_back(parseMakeValueNode(*source));
    holder->children.back()->parent = holder;
    attach(std::move(node), parent);
    // Covers the keyword, the target, the token between and the source: in import * from "base"
    // these are i to i + 3.
    return i + 4;
  }

  std::size_t parseSet(std::size_t i)
  {
    const ScannedToken& setToken = *tokens[i];
    auto node = parseMakeNode(setToken, ParsedNodeKind::VariableAssignment, "set");
    ParsedNode* holder = node.get();
    const ScannedToken* variable = tokenAt(i + 1);
    if (variable == nullptr || variable->kind != ScannedTokenKind::Variable)
      std::printf("Exception");
    if (variable == nullptr)
    {
      attach(std::move(node), parent);
      return tokens.size();
    }
    // The variable keeps its leading dollar sign, so "set $scale 2" gives a node with the children
    // "$scale" and "2".
    holder->children.push_back(parseMakeNode(*variable, ParsedNodeKind::Variable, variable->text));
    holder->children.back()->parent = holder;
    const ScannedToken* value = tokenAt(i + 2);
    if (value == nullptr || !parseIsValueToken(*value))
      std::printf("expected variable value at line %d ScriptParser::parse\n",
                  static_cast<int>(setToken.line));
    if (value == nullptr)
    {
      attach(std::move(node), parent);
      return tokens.size();
    }
    holder->children.push_back(parseMakeValueNode(*value));
    holder->children.back()->parent = holder;
    attach(std::move(node), parent);
    return i + 3;
  }

  std::size_t stepInObject(std::size_t i)
  {
    const ScannedToken& token = *tokens[i];
    switch (token.kind)
    {
    case ScannedTokenKind::LineBreak:
    {
      // Looks past the whole run of breaks without consuming it. If a brace follows, the state
      // stays InObject and the brace is attached to this statement; otherwise, or at the end of
      // the tokens, the statement is over and its parent becomes current again.
      std::size_t next = i + 1;
      while (next < tokens.size() && tokens[next]->kind == ScannedTokenKind::LineBreak)
        ++next;
      // A "{" on a following line still opens the current statement's block.
      if (next == tokens.size() || tokens[next]->kind != ScannedTokenKind::OpenBrace)
      {
        if (parent != nullptr)
          parent = parent->parent;
        state = ParseState::Ready;
      }
      return i + 1;
    }
    case ScannedTokenKind::Colon:
      return parseColon(i);
    case ScannedTokenKind::OpenBrace:
    {
      ParsedNode* node = attach(parseMakeNode(token, ParsedNodeKind::OpenBrace, "{"), parent);
      descendInto(node, token);
      // The body of a block is again a series of statements, now with the brace node as the
      // parent.
      state = ParseState::Ready;
      return i + 1;
    }
    case ScannedTokenKind::CloseBrace:
    {
      // A "}" at the end of a property line ends the property and the block.
      ParsedNode* grand = parent != nullptr ? parent->parent : nullptr;
      // For "enabled true }" the parent is the "enabled" node and its parent is the brace node.
      // One more step up reaches the object, so the closing node lands in the same place as when
      // the brace stands on a line of its own.
      if (grand != nullptr && grand->kind == ParsedNodeKind::OpenBrace && grand->parent != nullptr)
        grand = grand->parent;
      attach(parseMakeNode(token, ParsedNodeKind::CloseBrace, token.text), grand);
      parent = grand != nullptr ? grand->parent : nullptr;
      state = ParseState::Ready;
      return i + 1;
    }
    case ScannedTokenKind::Variable:
      attach(parseMakeNode(token, ParsedNodeKind::Variable, token.text), parent);
      return i + 1;
    case ScannedTokenKind::Quoted:
      attach(parseMakeNode(token, ParsedNodeKind::Quoted, parseStrippedText(token)), parent);
      return i + 1;
    case ScannedTokenKind::Word:
      attach(parseMakeNode(token, ParsedNodeKind::Word, token.text), parent);
      return i + 1;
    }
    return i + 1;
  }

  std::size_t parseColon(std::size_t i)
  {
    const ScannedToken& colonToken = *tokens[i];
    auto node = parseMakeNode(colonToken, ParsedNodeKind::Colon, ":");
    std::size_t next = i + 1;
    // The base names may start on a later line than the colon.
    while (next < tokens.size() && tokens[next]->kind == ScannedTokenKind::LineBreak)
      ++next;
    if (next == tokens.size())
    {
      std::printf("expected object identifier at line %d ScriptParser::parse\n",
                  static_cast<int>(colonToken.line));
      attach(std::move(node), parent);
      return tokens.size();
    }
    if (!parseIsValueToken(*tokens[next]))
      std::printf("expected object identifier at line %d ScriptParser::parse\n",
                  static_cast<int>(colonToken.line));
    ParsedNode* holder = node.get();
    // Takes every word and quoted string in a row: ": First Second" gives a colon node with two
    // children. The token that stops the loop, such as a line break or an opening brace, is left
    // for stepInObject(), which still has the object as its parent.
    for (; next < tokens.size() && parseIsValueToken(*tokens[next]); ++next)
    {
      const ScannedToken& base = *tokens[next];
      const ParsedNodeKind kind =
          base.kind == ScannedTokenKind::Word ? ParsedNodeKind::Word : ParsedNodeKind::Quoted;
      holder->children.push_back(parseMakeNode(base, kind, base.text));
      holder->children.back()->parent = holder;
    }
    attach(std::move(node), parent);
    return next;
  }

  ParsedNodeList& output;
  const ScannedTokenList& tokens;
  ParseState state = ParseState::Ready;
  ParsedNode* parent = nullptr;
  bool refused = false;
};

} // namespace

bool ScriptParser::parse(ParsedNodeList& nodes, const ScannedTokenList& tokens)
{
  // A fresh ParseRun for each call, so no state or parent carries over from one file to the next.
  return ParseRun(nodes, tokens).run();
}

} // namespace engine
