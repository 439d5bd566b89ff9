/*
 * Tests the arrow control that steps the number in a line edit, and UpDownEdit, which pairs such
 * an edit with its arrows. A table of cases drives one test: each sets a range, an increment and
 * the minimum as position, types text, steps once, then checks the edit's text and that the
 * control's position agrees with it. The other tests click the arrows, press Up and Down in the
 * edit, and count the text changes they cause. The UpDownEdit tests check that a step from text
 * outside the range starts from the range's limit, and that the result is selected.
 */
#include "platform/gui/UpDownControl.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using StepStart = UpDownControl::StepStart;

// One step: the result is the start times nothing plus direction times increment, kept in the
// range; for example 5 with increment -1 and direction +1 gives 4.
struct StepCase
{
    const char* name;
    StepStart start;
    int minimum, maximum, increment;
    // Read with fromLatin1; "30 " has a trailing blank, so TypedNumber takes it as no number while
    // TypedNumberInRange accepts it.
    const char* typed;
    int direction;
    const char* expected;
};

// Lets gtest print a failing case by its name.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class UpDownSteps : public testing::TestWithParam<StepCase>
{
};

TEST_P(UpDownSteps, SetTheEditsText)
{
    const StepCase& c = GetParam();
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* arrows = new UpDownControl(edit, &window, c.start);
    arrows->setRange(c.minimum, c.maximum);
    arrows->setIncrement(c.increment);
    // This position is where a step starts when the typed text is no number: in NoNumberTyped, 3
    // plus 1 gives "4".
    arrows->setPosition(c.minimum);
    edit->setText(QString::fromLatin1(c.typed));
    arrows->step(c.direction);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
    EXPECT_EQ(arrows->position(), edit->text().toInt());
}

// In OutsideStepsFromTyped 50 minus 1 is 49, then kept in range as 10; in OutsideStepsFromRange 50
// first becomes 10, then 9. Overflow expects the maximum int to stay put instead of wrapping.
INSTANTIATE_TEST_SUITE_P(Cases, UpDownSteps,
    testing::Values(
        // A negative increment: the up arrow goes to the smaller number, within the range.
        StepCase { "NegativeIncrementUp", StepStart::TypedNumber, 1, 14, -1, "5", +1, "4" },
        StepCase { "NegativeIncrementDown", StepStart::TypedNumber, 1, 14, -1, "5", -1, "6" },
        StepCase { "NoWrapAtTheTop", StepStart::TypedNumber, 1, 14, -1, "14", -1, "14" },
        StepCase { "NoWrapAtTheBottom", StepStart::TypedNumber, -5, 10000, 5, "-5", -1, "-5" },
        StepCase { "SpacesInFront", StepStart::TypedNumber, -5, 10000, 5, "  20", +1, "25" },
        // A typed number outside the range: the step starts from it as typed...
        StepCase { "OutsideStepsFromTyped", StepStart::TypedNumber, 1, 10, 1, "50", -1, "10" },
        // ... or from the number brought into range first.
        StepCase { "OutsideStepsFromRange", StepStart::TypedNumberInRange, 1, 10, 1, "50", -1, "9" },
        StepCase { "OutsideBelowRange", StepStart::TypedNumberInRange, 1, 9999, 100, "-7", +1, "101" },
        StepCase { "BlanksAroundInRange", StepStart::TypedNumberInRange, 1, 9999, 100, " 30\t", +1, "130" },
        StepCase { "BlanksBehindAreNoNumberForTyped", StepStart::TypedNumber, 1, 9999, 100, "30 ", +1, "101" },
        // Text that is no number: the step starts from the last position (the minimum here).
        StepCase { "NoNumberTyped", StepStart::TypedNumber, 3, 6, 1, "x", +1, "4" },
        StepCase { "NoNumberInRange", StepStart::TypedNumberInRange, 3, 6, 1, "", -1, "3" },
        StepCase { "Overflow", StepStart::TypedNumber, 0, 2147483647, 100, "2147483647", +1, "2147483647" }),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// The increment is -1, so the down arrow and key raise the number: 1 to 2 to 3, then Up gives 2
// and the up arrow gives 1, which is four changes of text.
TEST(UpDownControl, ArrowsAndKeysStepAndRunTheEditsChangeHandler)
{
    QWidget window;
    auto* edit = new QLineEdit(QStringLiteral("1"), &window);
    auto* arrows = new UpDownControl(edit, &window);
    arrows->setGeometry(100, 0, 16, 24);
    arrows->setRange(1, 3);
    arrows->setIncrement(-1);
    arrows->setPosition(1);
    window.show();
    QSignalSpy changed(edit, &QLineEdit::textChanged);

    QTest::mouseClick(arrows->downButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(edit->text(), QStringLiteral("3"));
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::mouseClick(arrows->upButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    EXPECT_EQ(changed.count(), 4);
    // The arrows share the control's height.
    EXPECT_EQ(arrows->upButton()->geometry(), QRect(0, 0, 16, 12));
    EXPECT_EQ(arrows->downButton()->geometry(), QRect(0, 12, 16, 12));
    // The buttons take no focus, so clicking them leaves the caret in the edit.
    EXPECT_EQ(arrows->upButton()->focusPolicy(), Qt::NoFocus);
}

TEST(UpDownEdit, TypedTextIsNotLimitedAndTheArrowsSelectTheirResult)
{
    UpDownEdit box(1, 9999, 100, QStringLiteral("30"));
    EXPECT_EQ(box.minimum(), 1);
    EXPECT_EQ(box.maximum(), 9999);
    EXPECT_EQ(box.step(), 100);
    EXPECT_EQ(box.arrows()->position(), 30);
    QSignalSpy changed(&box, &UpDownEdit::textChanged);

    box.setText(QStringLiteral("123456"));
    EXPECT_EQ(box.text(), QStringLiteral("123456")); // typed text stays as typed
    box.stepBy(-1);
    // 123456 is first brought to 9999, then one step of -100 gives 9899.
    EXPECT_EQ(box.text(), QStringLiteral("9899"));
    EXPECT_TRUE(box.edit()->hasSelectedText());
    EXPECT_EQ(box.edit()->selectedText(), QStringLiteral("9899"));
    QTest::keyClick(box.edit(), Qt::Key_Up);
    EXPECT_EQ(box.text(), QStringLiteral("9999"));
    // setText, stepBy and the Up key each change the text once.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(box.focusProxy(), box.edit());
}

TEST(UpDownEdit, StartsFromTheDefaultTextWithinTheRange)
{
    // Text that is no number starts at the minimum; " 40 " is read despite its blanks and kept at
    // 20.
    UpDownEdit box(3, 6, 1, QStringLiteral("abc"));
    EXPECT_EQ(box.arrows()->position(), 3);
    UpDownEdit high(0, 20, 1, QStringLiteral(" 40 "));
    EXPECT_EQ(high.arrows()->position(), 20);
    high.setText(QStringLiteral("no number"));
    high.stepBy(-1);
    // After text that is no number, the step starts from the last position, 20.
    EXPECT_EQ(high.text(), QStringLiteral("19"));
}

}
