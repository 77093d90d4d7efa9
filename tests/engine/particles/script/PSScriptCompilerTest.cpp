// The compiler: how parsed statements become objects, properties and atoms, deep copies of the
// tree, and the cache keyed by the exact path text.
#include "engine/particles/script/PSScriptCompiler.h"

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "tests/engine/particles/script/ScriptTestSupport.h"
#include "tests/support/ScopedFileService.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

// Runs short scripts through the compiler and compares the trees with expected dumps or checks
// their nodes directly. The first tests compile text held in memory and look at the tree's shape,
// the positions and links its nodes keep, and copying. The fixture's tests write script files to a
// temporary folder and compile them with one compiler, so the calls within a test share its cache
// and their order matters. Results come back as raw list pointers, which the tests use only while
// that compiler is alive.
struct CompileCase
{
  const char* what;
  std::string text;
  // The expected dump: type[name](values){children} for an object, name=(values) for a property
  // and the bare word for an atom; "<null>" means no list came back.
  std::string tree;
};

TEST(PSScriptCompiler, ConvertsStatementsIntoObjectsPropertiesAndAtoms)
{
  // In the import row the middle word is dropped, which is where "from" stands in a real import.
  // In the row without a closing brace, a becomes a property with two values: the atom x, and a
  // property named "{" that holds p=(1).
  const CompileCase cases[] = {
      {"object with a property", "system s1\n{\n    emission_rate 10\n}\n", "system[s1]{emission_rate=(10)}"},
      {"nested objects; the type word is the name",
       "system s\n{\n technique t\n {\n  emitter Box\n  {\n   rate 10 20\n  }\n }\n}\n",
       "system[s]{technique[t]{emitter[Box]{rate=(10 20)}}}"},
      {"a quoted second word is a value, not the name", "emitter \"Box\" {\n}\n", "emitter[](Box){}"},
      {"variable, colon and base names leave the variable and the colon", "emitter $t : b1 b2\n{\n}\n",
       "emitter[]($t :){}"},
      {"header words after the name", "emitter Box e1 extra\n{\n}\n", "emitter[Box](e1 extra){}"},
      {"a lone word in a body is an atom", "a x {\n solo\n p 1\n}\n", "a[x]{solo p=(1)}"},
      {"set and import are plain properties", "set $v 5\nimport a b c\n", "set=($v 5) import=(a c)"},
      {"a property whose value has a block holds an object", "a {\n p 1\n {\n q 2\n }\n}\n",
       "a[]{p[1]{q=(2)}}"},
      {"an object without its closing brace is a property", "a x {\n p 1\n", "a=(x {=(p=(1)))"},
      {"a surplus closing brace is an atom", "a 1\n}\n", "a=(1) }"},
      {"comments only", "// nothing\n/* here */\n", "<null>"},
  };
  for (const CompileCase& c : cases)
    EXPECT_EQ(pscripttest::compileDump(c.text), c.tree) << c.what;
}

TEST(PSScriptCompiler, NodesKnowTheirFileLineParentAndKind)
{
  engine::PSScriptCompiler compiler;
  engine::PSAbstractNodeList* nodes =
      pscripttest::compileText(compiler, "\nsystem s\n{\n rate 10\n}\n", "fx.pu");
  ASSERT_NE(nodes, nullptr);
  auto* system = engine::asObjectNode(nodes->front().get());
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->kind, engine::PSAbstractNodeKind::Object);
  EXPECT_EQ(system->line, 2u);
  EXPECT_EQ(system->sourceFile, "fx.pu");
  EXPECT_EQ(system->parent, nullptr);
  EXPECT_EQ(system->context, nullptr);
  // An object's value text is its type word, not its name s; for the property further down it is
  // the property's name.
  EXPECT_EQ(system->valueText(), "system");
  auto* rate = engine::asPropertyNode(system->children.front().get());
  ASSERT_NE(rate, nullptr);
  EXPECT_EQ(rate->parent, system);
  EXPECT_EQ(rate->line, 4u);
  EXPECT_EQ(rate->valueText(), "rate");
  // Asserted rather than expected, because the lines below index the first value.
  ASSERT_EQ(rate->values.size(), 1u);
  EXPECT_EQ(rate->values[0]->parent, rate);
  EXPECT_EQ(rate->values[0]->kind, engine::PSAbstractNodeKind::Atom);
  EXPECT_EQ(rate->values[0]->valueText(), "10");
}

TEST(PSScriptCompiler, ClonesAreDeepAndKeepOnlyTheObjectsContext)
{
  engine::PSScriptCompiler compiler;
  engine::PSAbstractNodeList* nodes =
      pscripttest::compileText(compiler, "system s v1\n{\n rate 10\n technique t\n {\n }\n}\n");
  ASSERT_NE(nodes, nullptr);
  auto* system = engine::asObjectNode(nodes->front().get());
  // Only the address matters: context is compared as a pointer and nothing here reads through it.
  int marker = 0;
  system->context = &marker;
  // The child gets the same context as the object, so that the copy can show that one is kept and
  // the other dropped.
  system->children[0]->context = &marker;

  std::unique_ptr<engine::PSAbstractNode> copy = system->clone();
  auto* copied = engine::asObjectNode(copy.get());
  ASSERT_NE(copied, nullptr);
  // Equal dumps prove the content was copied, but say nothing about links; the parent and address
  // checks below cover those.
  EXPECT_EQ(pscripttest::dumpCompiledNode(*copied), "system[s](v1){rate=(10) technique[t]{}}");
  EXPECT_EQ(copied->context, &marker);
  EXPECT_EQ(copied->children[0]->context, nullptr) << "a property's copy starts without context";
  for (const auto& child : copied->children)
    EXPECT_EQ(child->parent, copied);
  // Values hang from the object in a list apart from its children, so their parent links need a
  // check of their own.
  EXPECT_EQ(copied->values[0]->parent, copied);
  EXPECT_NE(copied->children[0].get(), system->children[0].get());
  // The copy stands alone: changing the original leaves it as it was.
  engine::asPropertyNode(system->children[0].get())->name = "changed";
  EXPECT_EQ(engine::asPropertyNode(copied->children[0].get())->name, "rate");
}

// The test framework builds a new fixture for each test, so each one starts with an empty cache
// and its own folder.
class PSScriptCompilerFiles : public ::testing::Test
{
protected:
  // Declared first, so it is set up before the folder and the compiler and torn down after them.
  testsupport::ScopedFileService fileService;

  testsupport::TempFolder folder{"pscript"};
  engine::PSScriptCompiler compiler;
};

TEST_F(PSScriptCompilerFiles, CachesByExactPathText)
{
  const std::string path = folder.path("fx/a.pu");
  testsupport::writeFile(path, "system s\n{\n}\n");
  // Starts false, so the true expected after the first call must have been stored by that call.
  bool firstTime = false;
  engine::PSAbstractNodeList* first = compiler.compileFile(path, firstTime);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(firstTime);
  EXPECT_EQ(pscripttest::dumpCompiled(*first), "system[s]{}");

  // A changed file is not read again: the cached list comes back, nodes and all.
  testsupport::writeFile(path, "other o\n{\n}\n");
  // Held to show that the cached list was not refilled: the list's address alone could stay the
  // same while its nodes were replaced.
  engine::PSAbstractNode* node = first->front().get();
  engine::PSAbstractNodeList* again = compiler.compileFile(path, firstTime);
  EXPECT_FALSE(firstTime);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->front().get(), node);

  // The same file spelt another way is another entry.
  engine::PSAbstractNodeList* otherSpelling = compiler.compileFile(folder.path("fx/./a.pu"), firstTime);
  ASSERT_NE(otherSpelling, nullptr);
  EXPECT_TRUE(firstTime);
  EXPECT_NE(otherSpelling, first);
  // This entry holds the new text while the first still holds the old, so two spellings of one
  // file can give different trees.
  EXPECT_EQ(pscripttest::dumpCompiled(*otherSpelling), "other[o]{}");
}

TEST_F(PSScriptCompilerFiles, MissingOrEmptyFilesAreNotCached)
{
  const std::string path = folder.path("late.pu");
  bool firstTime = false;
  EXPECT_EQ(compiler.compileFile(path, firstTime), nullptr);
  // The flag is true even though nothing was compiled, so a caller has to test the pointer and not
  // the flag.
  EXPECT_TRUE(firstTime);

  testsupport::writeFile(path, "// only a comment\n");
  EXPECT_EQ(compiler.compileFile(path, firstTime), nullptr);

  testsupport::writeFile(path, "system s\n{\n}\n");
  // Had either null result above been remembered, this call would return null or report false; the
  // file is picked up as soon as it has statements.
  engine::PSAbstractNodeList* nodes = compiler.compileFile(path, firstTime);
  ASSERT_NE(nodes, nullptr);
  EXPECT_TRUE(firstTime);
  EXPECT_EQ(pscripttest::dumpCompiled(*nodes), "system[s]{}");
}

TEST_F(PSScriptCompilerFiles, ImportsReadNoOtherFileSoASelfImportEndsAtOnce)
{
  const std::string path = folder.path("self.pu");
  // The script names its own path, so a compiler that followed imports while compiling would come
  // back to this file.
  testsupport::writeFile(path, "import all from \"" + path + "\"\nsystem s\n{\n}\n");
  bool firstTime = false;
  engine::PSAbstractNodeList* nodes = compiler.compileFile(path, firstTime);
  ASSERT_NE(nodes, nullptr);
  // The import stays in the tree as a property with its path unquoted, left for later code to act
  // on.
  EXPECT_EQ(pscripttest::dumpCompiled(*nodes), "import=(all " + path + ") system[s]{}");
}

} // namespace
