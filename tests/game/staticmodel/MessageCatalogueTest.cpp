/*
 * Translations are read from gettext .po text into a table and looked up by the original text. The
 * parameterised cases call parse directly on inline text, while the later tests go through load,
 * which picks a file under data/messages, and then translate. Loaded translations outlast a load
 * that finds nothing, so they are state shared by the tests in one process. For that reason each
 * of the later tests uses message ids of its own, and a new test should do the same.
 */
#include "game/staticmodel/MessageCatalogue.h"

#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using staticmodel::testing::LogCapture;
using staticmodel::testing::ScopedEnv;
using staticmodel::testing::TempBundle;

// Parsing fills a table supplied by the caller, so each case starts from an empty one and does not
// touch the loaded translations.
MessageCatalogue::Table parsedTable(const std::string& text)
{
  MessageCatalogue::Table table;
  MessageCatalogue::parse(text.data(), text.size(), table);
  return table;
}

struct PoCase
{
  // This also becomes the last part of the test's name, so it must be unique and made of letters,
  // digits or underscores.
  const char* name;
  std::string text;
  MessageCatalogue::Table expected;

  // Without this, GoogleTest would describe a failing parameter by its raw bytes.
  friend void PrintTo(const PoCase& c, std::ostream* os) { *os << c.name; }
};

class MessageCatalogueParseTest : public ::testing::TestWithParam<PoCase>
{
};

TEST_P(MessageCatalogueParseTest, ScansEntries)
{
  EXPECT_EQ(parsedTable(GetParam().text), GetParam().expected);
}

// Some results are not obvious. In "Escapes" the unknown \q disappears with its letter, so w\qv
// becomes wv. A string without its closing quote loses the entry, though a missing final line end
// does not. With plural forms the plural id replaces the singular one as the key and the last
// msgstr wins, so "one gun" gets no entry. A context is not part of the key.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageCatalogueParseTest,
    ::testing::Values(
        PoCase{"OneEntry", "msgid \"Line\"\nmsgstr \"Ligne\"\n", {{"Line", "Ligne"}}},
        PoCase{"NoFinalLineEnd", "msgid \"A\"\nmsgstr \"B\"", {{"A", "B"}}},
        PoCase{"UnterminatedLastString", "msgid \"A\"\nmsgstr \"B", {}},
        PoCase{"JoinedLines",
               "msgid \"\"\n\"Two \"\n\"lines\"\nmsgstr \"Deux \"\n\"lignes\"\n",
               {{"Two lines", "Deux lignes"}}},
        PoCase{"Escapes", "msgid \"a\\tb\"\nmsgstr \"x\\ny\\\"z\\\\w\\qv\"\n", {{"a\tb", "x\ny\"z\\wv"}}},
        PoCase{"EmptyMsgstrAddsNothing",
               "msgid \"A\"\nmsgstr \"\"\n\nmsgid \"C\"\nmsgstr \"D\"\n",
               {{"C", "D"}}},
        PoCase{"LaterDuplicateWins", "msgid \"A\"\nmsgstr \"1\"\nmsgid \"A\"\nmsgstr \"2\"\n", {{"A", "2"}}},
        PoCase{"CommentsBetweenAndAfter",
               "# translator note\nmsgid \"A\"\nmsgstr \"B\"\n# between\n#: src/file.cpp:12\nmsgid "
               "\"C\"\nmsgstr "
               "\"D\"\n# trailing comment",
               {{"A", "B"}, {"C", "D"}}},
        PoCase{
            "HeaderAddsNothing",
            "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\nmsgid \"A\"\nmsgstr "
            "\"B\"\n",
            {{"A", "B"}}},
        // An empty id after an entry is a second header, not a new translation of that entry.
        PoCase{"EmptyIdAfterAnEntry",
               "msgid \"A\"\nmsgstr \"B\"\n\nmsgid \"\"\nmsgstr \"header\"\n",
               {{"A", "B"}}},
        PoCase{"ContextIsSkipped",
               "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n",
               {{"Open", "Ouvrir"}}},
        PoCase{"ContextOnItsOwnLine",
               "msgctxt\n\"menu\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n",
               {{"Open", "Ouvrir"}}},
        PoCase{
            "PluralFormsKeepTheLastMsgstr",
            "msgid \"one gun\"\nmsgid_plural \"%d guns\"\nmsgstr[0] \"un canon\"\nmsgstr[1] \"%d canons\"\n",
            {{"%d guns", "%d canons"}}},
        PoCase{"CarriageReturns", "msgid \"A\"\r\nmsgstr \"B\"\r\n", {{"A", "B"}}},
        PoCase{"UnknownKeywordLineIsSkipped", "foo \"bar\"\nmsgid \"A\"\nmsgstr \"B\"\n", {{"A", "B"}}}),
    [](const ::testing::TestParamInfo<PoCase>& info) { return std::string(info.param.name); });

TEST(MessageCatalogueTest, LoadsTheCatalogueOfTheGivenLanguageFromTheBundle)
{
  TempBundle bundle;
  bundle.write("data/messages/fr.po", "msgid \"Loaded text\"\nmsgstr \"Texte chargé\"\n");
  MessageCatalogue::load("fr");

  EXPECT_STREQ(MessageCatalogue::translate("Loaded text"), "Texte chargé");
  const char* untranslated = "Text not in any catalogue";
  // This compares pointers, not characters: a text without a translation comes back as the very
  // pointer passed in, so it lives only as long as the caller's string.
  EXPECT_EQ(MessageCatalogue::translate(untranslated), untranslated);
}

TEST(MessageCatalogueTest, WithoutALanguageTheFirstPreferredLanguageNamesTheFile)
{
  TempBundle bundle;
  // The variable holds a list separated by colons, and the first entry en_GB leads to the file
  // en-GB.po, with a hyphen. Both files translate the same id, so the result shows which language
  // was taken.
  ScopedEnv language("LANGUAGE", "en_GB:fr");
  bundle.write("data/messages/en-GB.po", "msgid \"Preferred colour\"\nmsgstr \"Preferred colour (GB)\"\n");
  bundle.write("data/messages/fr.po", "msgid \"Preferred colour\"\nmsgstr \"Couleur\"\n");
  MessageCatalogue::load("");

  EXPECT_STREQ(MessageCatalogue::translate("Preferred colour"), "Preferred colour (GB)");
}

TEST(MessageCatalogueTest, ARegionalLanguageWithoutItsOwnCatalogueReadsItsBaseLanguages)
{
  TempBundle bundle;
  ScopedEnv language("LANGUAGE", "en_US");
  // There is no en-US.po, so the lookup has to drop the region and fall back to en.po.
  bundle.write("data/messages/en.po", "msgid \"Regional text\"\nmsgstr \"Base language text\"\n");
  MessageCatalogue::load("");
  EXPECT_STREQ(MessageCatalogue::translate("Regional text"), "Base language text");

  // A region's own catalogue still goes first.
  bundle.write("data/messages/pt-BR.po", "msgid \"Regional own\"\nmsgstr \"Brazil\"\n");
  // The base language has the same id with another text, so "Brazil" proves that the fallback does
  // not replace the region's own wording.
  bundle.write("data/messages/pt.po", "msgid \"Regional own\"\nmsgstr \"Portugal\"\n");
  MessageCatalogue::load("pt-BR");
  EXPECT_STREQ(MessageCatalogue::translate("Regional own"), "Brazil");
}

TEST(MessageCatalogueTest, AMissingOrEmptyCatalogueChangesNothing)
{
  TempBundle bundle;
  bundle.write("data/messages/de.po", "msgid \"Kept text\"\nmsgstr \"Behalten\"\n");
  bundle.write("data/messages/empty.po", "");
  MessageCatalogue::load("de");
  // No file exists for "xx", and the next one has no entries. Neither load may clear what "de"
  // brought in.
  MessageCatalogue::load("xx");
  MessageCatalogue::load("empty");

  EXPECT_STREQ(MessageCatalogue::translate("Kept text"), "Behalten");
}

TEST(MessageCatalogueTest, RefusesALanguageThatWouldLeaveTheMessagesFolder)
{
  TempBundle bundle;
  // The file lies exactly where data/messages/../secret.po would lead, so the translation stays
  // out because the name is refused, not because the file is missing.
  bundle.write("data/secret.po", "msgid \"Escaped text\"\nmsgstr \"leaked\"\n");
  LogCapture log;
  MessageCatalogue::load("../secret");

  EXPECT_STREQ(MessageCatalogue::translate("Escaped text"), "Escaped text");
  // The refusal is reported once, and the text above comes back untranslated.
  EXPECT_EQ(log.warnings().size(), 1u);
}

} // namespace
