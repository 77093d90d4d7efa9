// Pasting: the text on the pasteboard reaches the game as it was copied, and an empty pasteboard
// gives an empty text.

#include "game/utils/Pasteboard.h"
#include "platform/uikit/Pasteboard.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(PasteboardTest, TheCopiedTextIsPastedAsItWasCopied)
{
  const std::string cases[] = {"ann", "Bernadotte\xC3\xA9 \xE2\x80\x94 line\nnext", ""};
  for (const std::string& copied : cases)
  {
    platform::uikit::setScriptedPasteboardString(copied);
    EXPECT_EQ(z2d::utils::pasteboardText(), copied);
  }
}

} // namespace
