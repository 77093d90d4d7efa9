/*
 * Builds an expression tree in two stages. The scan in Parser::parse reorders the infix tokens
 * into postfix order, using an operator stack, and Parser::build then folds that queue into nodes.
 * The parameters of a call go back through parse as smaller ranges of the same tokens. All levels
 * write to one error string, and build treats any message already in it as a reason to stop.
 * Nesting is measured twice, on the brackets before parsing and on the finished tree afterwards.
 */
#include "game/scripting/ExpressionParser.h"

#include "engine/foundation/NestingLimit.h"
#include "game/scripting/QueryManager.h"

#include <fmt/format.h>

#include <utility>
#include <vector>

namespace scripting
{

namespace
{

// Reported when an operator finds too few operands, as in "2 +"; the next two are for a wrong
// number of nodes left at the end.
const char* const tooFewWhileBuilding = "Can't parse expression: too few input values.";
const char* const tooFew = "Can't parse expression: Too few input values.";
const char* const tooMany = "Can't parse expression: Too many input values.";

std::string tooDeepMessage()
{
  return fmt::format("Can't parse expression: nested deeper than {} levels.", engine::MAX_NESTING_DEPTH);
}

// Whether brackets, those of calls included, open more than the nesting limit inside one another.
// Checked before parsing, since each call's parameters are parsed one level down the stack.
bool bracketsTooDeep(const Token* tokens, std::size_t count)
{
  std::size_t depth = 0;
  for (std::size_t i = 0; i < count; ++i)
  {
    // The depth is raised before it is compared, so exactly MAX_NESTING_DEPTH open brackets still
    // pass.
    if (tokens[i].type == LPAREN && ++depth > engine::MAX_NESTING_DEPTH)
      return true;
    // A surplus ")" is ignored at depth 0; otherwise the unsigned counter would wrap round and the
    // next "(" would be misjudged.
    if (tokens[i].type == RPAREN && depth > 0)
      --depth;
  }
  return false;
}

// How deep evaluating the tree goes down the call stack: a two-operand node walks its left operand
// in a loop, so only right operands, negated operands and call parameters count a level.
bool treeTooDeep(const Expr& root)
{
  // The walk keeps its own list of nodes instead of recursing, so a very deep tree cannot exhaust
  // the call stack while it is being measured.
  std::vector<std::pair<const Expr*, std::size_t>> pending{{&root, 0}};
  while (!pending.empty())
  {
    const auto [node, depth] = pending.back();
    pending.pop_back();
    if (depth > engine::MAX_NESTING_DEPTH)
      return true;
    // Child 0 of a two-operand node is its left operand. In a - b - c both left steps stay at
    // depth 0, while b and c count as depth 1.
    const bool leftIsLoop = dynamic_cast<const BinaryExpr*>(node) != nullptr;
    for (std::size_t i = 0; i < node->childCount(); ++i)
    {
      if (const Expr* child = node->child(i))
        pending.emplace_back(child, leftIsLoop && i == 0 ? depth : depth + 1);
    }
  }
  return false;
}

// A higher number binds tighter, and 0 means "not an operator". LPAREN falls under 0 too, which is
// what stops the popping loop in parse at an open bracket.
int precedence(int32_t type)
{
  switch (type)
  {
  case MINUSUNARY:
    return 5;
  case TIMES:
  case SLASH:
  case PERCENT:
    return 4;
  case PLUS:
  case MINUS:
    return 3;
  case LESS:
  case GREATER:
  case LEQ:
  case GEQ:
    return 2;
  case DOUBLEEQUAL:
  case NEQUAL:
    return 1;
  default:
    return 0;
  }
}

bool isOperator(int32_t type)
{
  return precedence(type) > 0;
}

// A minus after one of these subtracts; anywhere else it negates.
bool endsOperand(int32_t type)
{
  // With RPAREN in the list, "(a) - 1" subtracts, while the minus in "(-1)" or "2 * -1" negates.
  return type == IDENTIFIER || type == QUOTEDSTRING || type == FLOATNUMBER || type == INTNUMBER ||
         type == EXPRESSION || type == RPAREN;
}

ExprPtr makeBinary(int32_t type, ExprPtr left, ExprPtr right)
{
  switch (type)
  {
  case PLUS:
    return std::make_unique<SumExpr>(std::move(left), std::move(right));
  case MINUS:
    return std::make_unique<DifferenceExpr>(std::move(left), std::move(right));
  case TIMES:
    return std::make_unique<ProductExpr>(std::move(left), std::move(right));
  case SLASH:
    return std::make_unique<QuotientExpr>(std::move(left), std::move(right));
  case PERCENT:
    return std::make_unique<RemainderExpr>(std::move(left), std::move(right));
  case DOUBLEEQUAL:
    return std::make_unique<EqualExpr>(std::move(left), std::move(right));
  case NEQUAL:
    return std::make_unique<NotEqualExpr>(std::move(left), std::move(right));
  case LESS:
    return std::make_unique<LessThanExpr>(std::move(left), std::move(right));
  case GREATER:
    return std::make_unique<GreaterThanExpr>(std::move(left), std::move(right));
  case LEQ:
    return std::make_unique<LessThanOrEqualExpr>(std::move(left), std::move(right));
  case GEQ:
    return std::make_unique<GreaterThanOrEqualExpr>(std::move(left), std::move(right));
  default:
    // A parenthesis left open: its operands are dropped.
    return nullptr;
  }
}

// An output-queue entry: a finished node (type EXPRESSION) or an operator.
struct Entry
{
  int32_t type;
  // Null for operators; build moves the node out when it reaches the entry.
  ExprPtr node;
};

// Serves one parseExpression call. It only refers to the registry, the tokens and the error
// string, so they must outlive it; the token types are copied because the scan rewrites MINUS to
// MINUSUNARY.
class Parser
{
public:
  Parser(const QueryManager& queries, const Token* tokens, std::size_t count, std::string& error)
      : queries(queries), tokens(tokens), types(count), error(error)
  {
    for (std::size_t i = 0; i < count; ++i)
      types[i] = tokens[i].type;
  }

  // One expression from [begin, end); the recursion parses the parameters of query calls on the same
  // token types, so minus signs marked unary stay marked.
  ExprPtr parse(std::size_t begin, std::size_t end, std::size_t& consumed)
  {
    consumed = end - begin;
    std::vector<Entry> output;
    std::vector<int32_t> stack;
    // An identifier is held back until the next token shows whether it is a variable or a call.
    // While it is held, depth counts the open brackets of that call.
    bool pending = false;
    std::string pendingName;
    int depth = 0;
    std::size_t parametersBegin = 0;

    for (std::size_t i = begin; i < end; ++i)
    {
      // Marked as the scan reaches it, so that a call's many parameters are not each marked over
      // the rest of the call.
      if (types[i] == MINUS && (i == begin || !endsOperand(types[i - 1])))
        types[i] = MINUSUNARY;
      const int32_t type = types[i];
      if (pending)
      {
        // No "(" followed, so the name is a variable; the current token is then handled as usual
        // below.
        if (depth == 0 && type != LPAREN)
        {
          output.push_back({EXPRESSION, std::make_unique<VariableExpr>(pendingName)});
          pending = false;
        }
        else
        {
          if (type == LPAREN)
          {
            if (depth++ == 0)
              parametersBegin = i + 1;
          }
          else if (type == RPAREN && --depth == 0)
          {
            // The range leaves out both brackets of the call. Its inner tokens, commas included,
            // were skipped by the scan, so a comma between parameters doesn't end the outer
            // expression.
            closeCall(pendingName, parametersBegin, i, output);
            pending = false;
          }
          continue;
        }
      }

      if (isOperator(type))
      {
        // Popping on equal precedence makes operators group to the left: 7 - 2 - 1 is queued as 7
        // 2 - 1 - and gives 4. In 2 + 3 * 4 the + stays on the stack, so the product is queued
        // first.
        while (!stack.empty() && precedence(stack.back()) >= precedence(type))
        {
          output.push_back({stack.back(), nullptr});
          stack.pop_back();
        }
        stack.push_back(type);
        continue;
      }
      switch (type)
      {
      case LPAREN:
        stack.push_back(type);
        break;
      case RPAREN:
        while (!stack.empty() && stack.back() != LPAREN)
        {
          output.push_back({stack.back(), nullptr});
          stack.pop_back();
        }
        if (!stack.empty())
          stack.pop_back();
        break;
      case COMMA:
        // Counts the comma itself, so the next parameter starts right after it: with begin 0 and
        // the comma at index 1, consumed is 2.
        consumed = i - begin + 1;
        i = end; // stops the scan
        break;
      case IDENTIFIER:
        pending = true;
        pendingName = tokens[i].text;
        break;
      case QUOTEDSTRING:
        output.push_back({EXPRESSION, std::make_unique<StringExpr>(tokens[i].text)});
        break;
      case FLOATNUMBER:
      case INTNUMBER:
        output.push_back({EXPRESSION, std::make_unique<FloatExpr>(tokens[i].value)});
        break;
      default:
        error = "Can't parse expression: unexpected operator " + tokenDisplayName(type);
        break;
      }
    }
    // A name at the very end of the range had no next token to settle it.
    if (pending)
      output.push_back({EXPRESSION, std::make_unique<VariableExpr>(pendingName)});
    while (!stack.empty())
    {
      output.push_back({stack.back(), nullptr});
      stack.pop_back();
    }
    return build(output);
  }

private:
  void closeCall(const std::string& name, std::size_t begin, std::size_t end, std::vector<Entry>& output)
  {
    // A missing query leaves a message and no node.
    const QueryFunction* query = queries.findQuery(name);
    if (query == nullptr)
    {
      error = "Can't parse expression: unrecognised identifier " + name;
      return;
    }
    std::vector<ExprPtr> parameters;
    for (std::size_t at = begin; at < end;)
    {
      std::size_t used = 0;
      ExprPtr parameter = parse(at, end, used);
      if (parameter)
        parameters.push_back(std::move(parameter));
      // The range isn't empty here, so parse reports at least one token used and the loop moves
      // forward. For "()" it doesn't run, and the call gets no parameters.
      at += used;
    }
    output.push_back({EXPRESSION, std::make_unique<FunctionExpr>(*query, std::move(parameters))});
  }

  ExprPtr build(std::vector<Entry>& output)
  {
    std::vector<ExprPtr> operands;
    for (Entry& entry : output)
    {
      if (entry.type == EXPRESSION)
      {
        operands.push_back(std::move(entry.node));
      }
      else if (entry.type == MINUSUNARY)
      {
        if (operands.empty())
        {
          error = tooFewWhileBuilding;
        }
        else
        {
          ExprPtr operand = std::move(operands.back());
          operands.back() = std::make_unique<NegativeExpr>(std::move(operand));
        }
      }
      else if (operands.size() < 2)
      {
        error = tooFewWhileBuilding;
      }
      else
      {
        // The right operand was pushed last, so it comes off first; swapping the two would turn a
        // - b into b - a.
        ExprPtr right = std::move(operands.back());
        operands.pop_back();
        ExprPtr left = std::move(operands.back());
        operands.pop_back();
        if (ExprPtr node = makeBinary(entry.type, std::move(left), std::move(right)))
          operands.push_back(std::move(node));
      }
      // This also catches messages set during the scan or by a parameter, in which case only the
      // first entry is handled.
      if (!error.empty())
        break;
    }
    if (operands.size() == 1)
      return std::move(operands.front());
    // An earlier, more specific message is kept. "2 3" leaves two operands and reports tooMany; an
    // empty range reports tooFew.
    if (error.empty())
      error = operands.empty() ? tooFew : tooMany;
    return nullptr;
  }

  const QueryManager& queries;
  const Token* tokens;
  std::vector<int32_t> types;
  std::string& error;
};

} // namespace

ExprPtr parseExpression(const QueryManager& queries, const Token* first, const Token* end, std::string& error,
                        std::size_t& consumed)
{
  // A message left from an earlier call would make build stop after its first entry.
  error.clear();
  // A null or reversed range counts as empty.
  const std::size_t count = first != nullptr && end > first ? static_cast<std::size_t>(end - first) : 0;
  if (bracketsTooDeep(first, count))
  {
    error = tooDeepMessage();
    consumed = count;
    return nullptr;
  }
  Parser parser(queries, first, count, error);
  ExprPtr tree = parser.parse(0, count, consumed);
  // The bracket check alone isn't enough, as one bracket pair can add several tree levels: in a ==
  // b + c * (d), the bracket is three right operands down.
  if (tree && treeTooDeep(*tree))
  {
    error = tooDeepMessage();
    return nullptr;
  }
  return tree;
}

} // namespace scripting
