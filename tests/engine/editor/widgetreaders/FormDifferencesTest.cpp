// What holds for every concrete widget reader: binary JSON defers position, colour, opacity, anchor
// and size to its end step and starts each widget afresh, while JSON applies the same keys at once
// with its own defaults.
#include "tests/engine/editor/widgetreaders/EveryWidgetReader.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using widgetreadertest::BinaryObject;
using widgetreadertest::Member;
using widgetreadertest::ReaderUnderTest;

class FormDifferencesTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  // Concrete readers only: the base takes no colour group in binary JSON.
  static std::vector<ReaderUnderTest> concreteReaders()
  {
    std::vector<ReaderUnderTest> readers = widgetreadertest::readersUnderTest();
    readers.erase(readers.begin());
    return readers;
  }

  static engine::ui::Widget* preparedWidget(const ReaderUnderTest& r)
  {
    engine::ui::Widget* widget = r.make();
    widget->assignIgnoreContentSize(false);
    widget->assignPosition(engine::Vector2F(7.0f, 9.0f));
    widget->assignOpacity(77);
    widget->assignAnchor(engine::Vector2F(0.25f, 0.75f));
    widget->assignColour(engine::ByteRGB(1, 2, 3));
    return widget;
  }
};

TEST_F(FormDifferencesTest, BinaryJsonStartsEachWidgetAfresh)
{
  for (const ReaderUnderTest& r : concreteReaders())
  {
    SCOPED_TRACE(r.name);
    engine::ui::Widget* first = preparedWidget(r);
    const BinaryObject sized({{"width", "120"},
                              {"height", "40"},
                              {"sizePercentX", "0.5"},
                              {"positionPercentX", "0.3"},
                              {"opacity", "9"}});
    r.reader->applyBinaryJsonProperties(first, sized.doc(), sized.root());
    EXPECT_EXTENT(first->readContentExtent(), 120.0f, 40.0f);
    EXPECT_FLOAT_EQ(first->sizeFractionOfParent().x, 0.5f);

    engine::ui::Widget* second = preparedWidget(r);
    second->assignContentExtent(engine::Extent2F(9.0f, 9.0f));
    const BinaryObject bare({Member("name", "second")});
    r.reader->applyBinaryJsonProperties(second, bare.doc(), bare.root());
    EXPECT_EXTENT(second->readContentExtent(), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(second->sizeFractionOfParent().x, 0.0f);
    EXPECT_FLOAT_EQ(second->positionFractionOfParent().x, 0.0f);
    EXPECT_EQ(second->readOpacity(), 77);
  }
}

TEST_F(FormDifferencesTest, TheSameKeysInBothForms)
{
  for (const ReaderUnderTest& r : concreteReaders())
  {
    SCOPED_TRACE(r.name);
    engine::ui::Widget* json = preparedWidget(r);
    r.reader->applyJsonProperties(
        json, widgetreadertest::parseJson(R"({"x": 5, "colorR": 10, "anchorPointX": 1, "visible": false})"));
    engine::ui::Widget* binary = preparedWidget(r);
    const BinaryObject object({{"x", "5"},
                               {"colorR", "10"},
                               {"anchorPointX", "1"},
                               {"opacity", "300"},
                               {"visible", "0"},
                               {"visible", "1"}});
    r.reader->applyBinaryJsonProperties(binary, object.doc(), object.root());

    // Position: JSON's absent "y" is 0; binary JSON keeps the widget's.
    EXPECT_POINT(json->readPosition(), 5.0f, 0.0f);
    EXPECT_POINT(binary->readPosition(), 5.0f, 9.0f);
    // Colour: the channels not given are white in both.
    for (engine::ui::Widget* widget : {json, binary})
    {
      EXPECT_EQ(widget->readColour().r, 10);
      EXPECT_EQ(widget->readColour().g, 255);
      EXPECT_POINT(widget->readAnchor(), 1.0f, 0.75f);
    }
    // Opacity: kept by JSON without the key; binary JSON's low 8 bits.
    EXPECT_EQ(json->readOpacity(), 77);
    EXPECT_EQ(binary->readOpacity(), 44);
    // Keys applied at once follow document order in binary JSON.
    EXPECT_FALSE(json->readVisibility());
    EXPECT_TRUE(binary->readVisibility());
  }
}

} // namespace
