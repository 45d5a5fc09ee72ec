// The form model's behaviour through its events and what it tells its view: the read orders,
// the colours and Compute's state, Compute's writes and Reset's nested checks.
#include "form_model.h"
#include "recording_view.h"
#include "test_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace balohraf::testing {
namespace {

std::string NotANumber(const std::string& text) {
    return "box '" + text + "' is not a valid floating point value";
}

std::u16string U16(std::string_view utf8) {
    return Utf8ToUtf16(utf8);
}

class FormModelTest : public ::testing::Test {
protected:
    // The window's texts as it starts: every field "0".
    FormModelTest() {
        for (int n = 1; n <= kFieldCount; ++n)
            Load(n, "0");
    }
    void Load(int field, std::string_view text) { model.Load(field, U16(text)); }
    void Change(int field, std::string_view text) { model.Changed(field, U16(text)); }
    std::string Text(int field) const { return Utf8(model.Text(field)); }
    std::vector<std::string> Texts(int from, int to) const {
        std::vector<std::string> texts;
        for (int n = from; n <= to; ++n)
            texts.push_back(Text(n));
        return texts;
    }
    Events Take() { return std::exchange(view.events, {}); }

    RecordingView view;
    FormModel model{view};
};

using test_tables::Example;
using test_tables::ReadOrders;
using test_tables::StepButtonMap;

// Every pair of failing fields, for every check: which text is named pins the whole order.
TEST_F(FormModelTest, EachCheckNamesTheFirstFailingFieldInItsReadOrder) {
    for (int check = 1; check <= 12; ++check) {
        const std::array<int, 12>& order = ReadOrders()[check - 1];
        for (int a = 1; a <= 12; ++a) {
            for (int b = a + 1; b <= 12; ++b) {
                for (int n = 1; n <= 12; ++n)
                    Load(n, "1");
                Load(a, "bad" + std::to_string(a));
                Load(b, "bad" + std::to_string(b));
                const bool own = check == a || check == b;
                const std::string changed = own ? "worse" + std::to_string(check) : "2";
                Take();
                Change(check, changed);
                const int first = *std::find_if(order.begin(), order.end(),
                                                [&](int g) { return g == a || g == b; });
                const std::string named = first == check ? changed : "bad" + std::to_string(first);
                // A failed check changes neither colour nor Compute.
                ASSERT_EQ(Take(), Events{NotANumber(named)})
                    << "Edit" << check << "Change with Edit" << a << " and Edit" << b;
            }
        }
    }
}

TEST_F(FormModelTest, ACountBelowZeroTurnsItsFieldRedAndDisablesCompute) {
    const struct {
        int field;
        const char* text;
        Events events;
    } steps[] = {
        {3, "-1", {"Edit3 red", "Compute disabled"}},
        {7, "-0", {}},                   // not below zero; already black, nothing to tell
        {7, "-1e-400", {}},              // rounds to -0
        {9, "-2", {"Edit9 red"}},        // Compute stays disabled
        {3, "abc", {NotANumber("abc")}}, // Edit3 keeps its red
        {3, "0", {"Edit3 black"}},       // Edit9 is still below zero
        {9, "1", {"Edit9 black", "Compute enabled"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.field) + " " + step.text);
        Change(step.field, step.text);
        EXPECT_EQ(Take(), step.events);
        EXPECT_EQ(Text(step.field), step.text);
    }
    EXPECT_EQ(model.Colour(3), FieldColour::Black);
    EXPECT_EQ(model.Colour(9), FieldColour::Black);
    EXPECT_TRUE(model.ComputeEnabled());
}

TEST_F(FormModelTest, EachStepButtonWritesItsFieldThenChecksIt) {
    for (const auto& [g, plus, minus] : StepButtonMap()) {
        SCOPED_TRACE(g);
        const std::string field = "Edit" + std::to_string(g);
        model.Pressed(minus);
        EXPECT_EQ(Take(), Events({field + " = -1", field + " red", "Compute disabled"}));
        model.Pressed(plus);
        EXPECT_EQ(Take(), Events({field + " = 0", field + " black", "Compute enabled"}));
    }
}

// The model names its step buttons for the views to find them by: the designed ones.
TEST_F(FormModelTest, TheModelsStepButtonTableIsTheGridsDesignedOne) {
    for (const auto& [g, plus, minus] : StepButtonMap()) {
        SCOPED_TRACE(g);
        EXPECT_EQ(kStepButtons[g - 1].plus, plus);
        EXPECT_EQ(kStepButtons[g - 1].minus, minus);
    }
}

// Reads and writes follow the model's number text: a decimal comma here.
TEST_F(FormModelTest, StepsComputeAndResetUseTheModelsSeparator) {
    model.SetNumbers(NumberText(U','));
    Load(7, "2,5");
    model.Pressed(22); // Edit7's "+1"
    Load(9, "2.5");
    model.Pressed(kComputeButton);
    Load(9, "1");
    model.Pressed(kComputeButton);
    Events events = Take();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "Edit7 = 3,5");
    EXPECT_EQ(events[1], NotANumber("2.5"));
    EXPECT_EQ(events[2], "Edit13 = 0,00"); // the first share: nobody got a 1
}

TEST_F(FormModelTest, AWriteThatLeavesTheTextAsItIsDoesNothing) {
    // A check of Edit7 would fail on Edit2; none runs.
    Load(2, "two");
    Load(7, "1E16");   // 1E16 + 1 is 1E16 again
    model.Pressed(22); // Edit7's "+1"
    EXPECT_EQ(Take(), Events{});
    // Reset of a form that already reads "0" everywhere but in Edit2: one write, one check.
    Load(7, "0");
    model.Pressed(kResetButton);
    EXPECT_EQ(Take(), Events({"Edit2 = 0"}));
}

TEST_F(FormModelTest, ComputeWritesEachResultAsItIsProduced) {
    for (int g = 1; g <= 12; ++g)
        Load(g, Example().countTexts[g - 1]);
    model.Pressed(kComputeButton);
    Events written;
    for (const test_tables::ExampleField& r : Example().results)
        written.push_back("Edit" + std::to_string(r.field) + " = " + r.text);
    // "0.00" was "0" before: every field changes, in the order the results are produced.
    EXPECT_EQ(Take(), written);
    // The same counts again: nothing changes, so nothing is written.
    model.Pressed(kComputeButton);
    EXPECT_EQ(Take(), Events{});
}

TEST_F(FormModelTest, ComputeStopsAtItsFirstError) {
    const struct {
        std::vector<std::pair<int, const char*>> counts; // over every count "1"
        Events events;
    } cases[] = {
        {{{7, "x"}, {3, "y"}}, {NotANumber("y")}}, // read in grade order
        {{{7, "1e400"}}, {"box Floating point overflow"}},
        // The twelve shares are written, then the first level count overflows.
        {{{1, "1e308"},
          {2, "1e308"},
          {3, "0"},
          {4, "0"},
          {5, "0"},
          {6, "0"},
          {7, "0"},
          {8, "0"},
          {9, "0"},
          {10, "0"},
          {11, "0"},
          {12, "0"}},
         {"Edit13 = 50.00", "Edit14 = 50.00", "Edit15 = 0.00", "Edit16 = 0.00", "Edit17 = 0.00",
          "Edit18 = 0.00", "Edit19 = 0.00", "Edit20 = 0.00", "Edit21 = 0.00", "Edit22 = 0.00",
          "Edit23 = 0.00", "Edit24 = 0.00", "box Floating point overflow"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events.back());
        for (int n = 1; n <= kFieldCount; ++n)
            Load(n, n <= 12 ? "1" : "0");
        for (const auto& [field, text] : c.counts)
            Load(field, text);
        model.Pressed(kComputeButton);
        EXPECT_EQ(Take(), c.events);
    }
    // Every count zero: nothing to share out.
    for (int n = 1; n <= 12; ++n)
        Load(n, "0");
    model.Pressed(kComputeButton);
    EXPECT_EQ(Take(), Events{"box Invalid floating point operation"});
}

TEST_F(FormModelTest, ADisabledComputeTakesNoPress) {
    Change(1, "-1");
    for (int g = 2; g <= 12; ++g)
        Load(g, "3");
    Take();
    model.Pressed(kComputeButton);
    EXPECT_EQ(Take(), Events{});
    EXPECT_EQ(Texts(13, 37), std::vector<std::string>(25, "0"));
}

// Each box shows while Reset waits in the middle of its writes: the fields before are "0",
// the later ones not yet.
TEST_F(FormModelTest, ResetShowsEachNestedBoxWithTheFieldsAsTheyAreThen) {
    for (int g = 1; g <= 12; ++g)
        Change(g, std::to_string(g));
    Change(2, "-2");
    Change(5, "abc");
    Change(2, "2"); // fails on Edit5: stays red, Compute disabled
    for (int n = 13; n <= kFieldCount; ++n)
        Load(n, "9.99");
    ASSERT_EQ(model.Colour(2), FieldColour::Red);
    ASSERT_FALSE(model.ComputeEnabled());
    Take();

    std::vector<std::vector<std::string>> behind;
    view.onError = [&] { behind.push_back(Texts(1, 12)); };
    model.Pressed(kResetButton);

    Events expected;
    for (int n = 1; n <= kFieldCount; ++n) {
        expected.push_back("Edit" + std::to_string(n) + " = 0");
        if (n <= 4) expected.push_back(NotANumber("abc"));
        if (n == 5) expected.push_back("Compute enabled");
    }
    EXPECT_EQ(Take(), expected);
    ASSERT_EQ(behind.size(), 4u);
    for (int box = 1; box <= 4; ++box) {
        std::vector<std::string> seen = {"1", "2", "3", "4",  "abc", "6",
                                         "7", "8", "9", "10", "11",  "12"};
        std::fill(seen.begin(), seen.begin() + box, "0");
        EXPECT_EQ(behind[box - 1], seen) << "box " << box;
    }
    EXPECT_EQ(model.Colour(2), FieldColour::Red); // its check failed, so its colour stayed
    EXPECT_TRUE(model.ComputeEnabled());
}

TEST(FormModelErrors, EachKindOfErrorReachesTheViewAsItsMessage) {
    const struct {
        std::function<void()> raise;
        std::u16string message;
    } cases[] = {
        {[] { throw ConversionError(u"ж"); }, u"'ж' is not a valid floating point value"},
        {[] { throw std::bad_alloc(); }, u"Out of memory"},
        {[] { throw std::runtime_error("Збій \xF0\x9F\x98\x80"); }, u"Збій 😀"},
        {[] { throw 7; }, u"Unexpected error"},
    };
    for (const auto& c : cases) {
        std::u16string reported;
        try {
            c.raise();
        } catch (...) {
            ReportCurrentError([&](std::u16string_view message) { reported = message; });
        }
        EXPECT_EQ(reported, c.message);
    }
}

} // namespace
} // namespace balohraf::testing
