// Ten thousand seeded random events on the form model, each checked against a reference
// written here apart from it: the same events told to the view in the same order, and the
// same texts, colours and Compute state after each one.
#include "form_model.h"
#include "recording_view.h"
#include "test_tables.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <variant>

namespace balohraf::testing {
namespace {

// Each round of the loop draws either a typed text or a button press, gives it to the model and to
// Reference, then compares the events both logged and the state both hold. In Reference, typing
// goes straight to Check, while buttons change texts through Write, which logs the change before
// running Check on a count field. Check settles the field's colour and then the Compute state.
// Both sides carry their state from one event to the next, so bad texts and negative counts pile
// up until something overwrites them.
constexpr int kEvents = 10000;

// The form as designed, kept the plain way: one function per handler, every read and write
// spelled out, the read orders and step buttons from the shared tables, not the model's.
class Reference {
public:
    Reference() {
        for (int n = 1; n <= kFieldCount; ++n) {
            text[n] = u"0";
            colour[n] = n <= 32 ? FieldColour::Black : FieldColour::None;
        }
    }

    // Typing logs no "Edit = " event, and unlike Write it runs Check even when the text is the
    // same as before.
    void UserChange(int field, const std::u16string& t) {
        text[field] = t;
        if (field <= 12) Check(field);
    }

    void Press(int button) {
        if (button == 1) {
            if (enabled) Compute();
        } else if (button == 26) {
            // Each field is checked as soon as it is written, so a bad text still waiting in a
            // later field can raise a box midway through.
            for (int n = 1; n <= kFieldCount; ++n)
                Write(n, u"0");
        } else {
            for (const auto& [g, plus, minus] : test_tables::StepButtonMap())
                for (const int sign : {+1, -1})
                    if (button == (sign > 0 ? plus : minus)) Step(g, sign);
        }
    }

    std::u16string text[kFieldCount + 1];
    FieldColour colour[kFieldCount + 1];
    bool enabled = true;
    Events events;

private:
    // A count, or the message of its failure.
    std::variant<double, std::u16string> Read(int grade) const {
        try {
            return NumberText().ParseCount(text[grade]);
        } catch (const StatsError& e) {
            return e.message();
        }
    }

    void Box(const std::u16string& message) { events.push_back("box " + Utf8(message)); }

    void Check(int field) {
        std::array<double, 13> count{};
        // The read order decides which bad text is reported, since the first failure ends the
        // check. Colour and Compute then keep their earlier state, even if the changed field
        // itself has become negative.
        for (const int g : test_tables::ReadOrders()[field - 1]) {
            const auto read = Read(g);
            if (const auto* message = std::get_if<std::u16string>(&read)) return Box(*message);
            count[g] = std::get<double>(read);
        }
        const FieldColour own = IsBelowZero(count[field]) ? FieldColour::Red : FieldColour::Black;
        if (colour[field] != own) {
            colour[field] = own;
            events.push_back("Edit" + std::to_string(field) + " " + ColourName(own));
        }
        const bool noneNegative =
            std::none_of(count.begin() + 1, count.end(), [](double c) { return IsBelowZero(c); });
        if (enabled != noneNegative) {
            enabled = noneNegative;
            events.push_back(enabled ? "Compute enabled" : "Compute disabled");
        }
    }

    void Write(int field, const std::u16string& t) {
        // An equal text is dropped without event or check, so clearing a form already full of "0"
        // logs nothing.
        if (text[field] == t) return;
        // Stored before Check, which reads this field back from text.
        text[field] = t;
        events.push_back("Edit" + std::to_string(field) + " = " + Utf8(t));
        if (field <= 12) Check(field);
    }

    void Step(int grade, int sign) {
        const auto read = Read(grade);
        if (const auto* message = std::get_if<std::u16string>(&read)) return Box(*message);
        // Nothing stops at zero: minus on "0" gives -1, which Check can turn red. At 1e308 the
        // added 1 is lost to rounding, so the text changes only if WriteGeneral spells the number
        // differently.
        Write(grade, NumberText().WriteGeneral(std::get<double>(read) + sign));
    }

    // Compute can be enabled while a field holds "abc", because a failed Check leaves it as it
    // was. So the counts are parsed again here, in grade order, and a bad one ends the run before
    // any result is written.
    void Compute() {
        GradeCount counts;
        for (int g = 1; g <= 12; ++g) {
            const auto read = Read(g);
            if (const auto* message = std::get_if<std::u16string>(&read)) return Box(*message);
            counts[g - 1] = std::get<double>(read);
        }
        // Every result up to the failing one, then that failure: result fields have no check,
        // so writing them after the computation shows the same order.
        std::vector<std::pair<int, double>> results;
        std::optional<std::u16string> failure;
        try {
            ComputeGradeStats(counts, [&](GradeResult r, double v) {
                results.emplace_back(Describe(r).field, v);
            });
        } catch (const StatsError& e) {
            failure = e.message();
        }
        for (const auto& [field, value] : results)
            Write(field, NumberText().WriteFixed(value));
        if (failure) Box(*failure);
    }
};

class FormModelRandomTest : public ::testing::Test {
protected:
    // Both bounds are included. The order of calls matters: an added or moved draw changes every
    // later event.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::u16string RandomText() {
        // Up to three pieces are joined, so one text in four is empty and "2", "e", "5" makes 2e5.
        // Two counts of 1e308 add up past the largest double, about 1.8e308.
        static const char* const kPieces[] = {"0",     "1",   "2",   "5", "9",  "12",  "-",
                                              "+",     " ",   ".",   ",", "e",  "-1",  "1e3",
                                              "1e400", "e-9", "abc", "ж", "-0", "3.5", "1e308"};
        std::string text;
        for (int i = Pick(0, 3); i > 0; --i)
            text += kPieces[Pick(0, int(std::size(kPieces)) - 1)];
        return Utf8ToUtf16(text);
    }

    std::mt19937 random{20261222};
};

TEST_F(FormModelRandomTest, TenThousandSeededEventsAsTheReferenceHasThem) {
    RecordingView view;
    FormModel model(view);
    Reference reference;
    for (int n = 1; n <= kFieldCount; ++n)
        model.Load(n, u"0");
    for (int event = 0; event < kEvents; ++event) {
        std::string what;
        if (Pick(0, 99) < 55) {
            // Nine in ten changes hit the twelve count fields, the rest fields 13 to 37, which
            // have no check.
            const int field = Pick(1, 20) <= 18 ? Pick(1, 12) : Pick(13, 37);
            const std::u16string text = RandomText();
            what = "Edit" + std::to_string(field) + " changed to '" + Utf8(text) + "'";
            model.Changed(field, text);
            reference.UserChange(field, text);
        } else {
            const int kind = Pick(0, 99);
            // Of the presses, 75% are step buttons, 18% Compute and 7% the clearing button 26,
            // about one clearing in 32 events overall.
            const int button = kind < 75 ? Pick(2, 25) : kind < 93 ? 1 : 26;
            what = "Button" + std::to_string(button) + " pressed";
            model.Pressed(button);
            reference.Press(button);
        }
        SCOPED_TRACE("event " + std::to_string(event) + ": " + what);
        ASSERT_EQ(view.events, reference.events);
        // Emptied on both sides so that the next comparison covers one event alone.
        view.events.clear();
        reference.events.clear();
        for (int n = 1; n <= kFieldCount; ++n) {
            ASSERT_EQ(model.Text(n), reference.text[n]) << "Edit" << n;
            ASSERT_EQ(model.Colour(n), reference.colour[n]) << "Edit" << n;
        }
        ASSERT_EQ(model.ComputeEnabled(), reference.enabled);
    }
}

} // namespace
} // namespace balohraf::testing
