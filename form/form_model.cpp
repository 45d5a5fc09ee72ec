/*
 * Each event runs inside Guarded, which hands an exception to the view and lets nothing out.
 * Steps, pastes, results and resets all go through Write, which stores the text, tells the view
 * and checks a count field as typing would. A check parses all twelve counts before it touches its
 * field's colour or Compute's state, so one unreadable text leaves both alone. The setters keep
 * silent when nothing changes.
 */
#include "form_model.h"

namespace balohraf {

namespace {

// The order, by grade, in which the check of each count field reads the twelve counts; it
// decides which text is named when several fail.
using ReadOrder = std::array<std::uint8_t, kCountFieldCount>;
constexpr ReadOrder kNinthBeforeSeventh{2, 1, 3, 4, 5, 6, 9, 7, 8, 10, 11, 12};
constexpr ReadOrder kNinthBeforeEighth{2, 1, 3, 4, 5, 6, 7, 9, 8, 10, 11, 12};
// Grade 2 still comes before grade 1, unlike in ReadCounts: with both unreadable, a check names
// Edit2's text and Compute names Edit1's.
constexpr ReadOrder kInGradeOrder{2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// Indexed by field - 1. Each row must hold every grade from 1 to 12 once, as CheckCounts fills its
// array from it. With grades 6 and 9 both unreadable, Edit3's row names 9, Edit8's names 6.
constexpr std::array<ReadOrder, kCountFieldCount> kReadOrders{
    kNinthBeforeSeventh,                              // Edit1Change
    kNinthBeforeSeventh,                              // Edit2Change
    ReadOrder{2, 1, 3, 4, 5, 9, 6, 7, 8, 10, 11, 12}, // Edit3Change
    ReadOrder{2, 1, 3, 9, 4, 5, 6, 7, 8, 10, 11, 12}, // Edit4Change
    ReadOrder{2, 1, 3, 4, 9, 5, 6, 7, 8, 10, 11, 12}, // Edit5Change
    kNinthBeforeEighth,                               // Edit6Change
    kNinthBeforeEighth,                               // Edit7Change
    kInGradeOrder,                                    // Edit8Change
    kInGradeOrder,                                    // Edit9Change
    kInGradeOrder,                                    // Edit10Change
    kInGradeOrder,                                    // Edit11Change
    kNinthBeforeEighth,                               // Edit12Change
};

// Every button has exactly one role: Compute, Reset, or one step of one count field.
constexpr bool EachButtonHasOneRole() {
    for (int button = 1; button <= kButtonCount; ++button) {
        int roles = (button == kComputeButton) + (button == kResetButton);
        for (const StepButtons& steps : kStepButtons)
            roles += (button == steps.plus) + (button == steps.minus);
        if (roles != 1) return false;
    }
    return true;
}
// Checked while compiling: a number repeated or left out in kStepButtons stops the build.
static_assert(EachButtonHasOneRole());

constexpr std::array<FieldColour, kFieldCount> InitialColours() {
    std::array<FieldColour, kFieldCount> colours{};
    for (int n = 1; n <= kFieldCount; ++n)
        colours[n - 1] = InitialColour(n);
    return colours;
}

} // namespace

// Only a reference to the view is kept, so the view must outlive the model. The starting state is
// not announced to it.
FormModel::FormModel(FormView& view, NumberText numbers) noexcept
    : view_(view), numbers_(numbers), colours_(InitialColours()) {}

// Nothing is rolled back: texts, colours and notices from before the error stay.
template <class Handler> void FormModel::Guarded(Handler&& handler) noexcept {
    try {
        handler();
    } catch (...) {
        ReportCurrentError([this](std::u16string_view message) { view_.ShowError(message); });
    }
}

void FormModel::Changed(int field, std::u16string_view text) noexcept {
    Guarded([&] {
        // Stored before the check, which reads it from here, and kept even if the check fails. The
        // view gets no TextWritten, as it shows the text already.
        texts_[field - 1].assign(text);
        if (IsCountField(field)) CheckCounts(field);
    });
}

void FormModel::Pressed(int button) noexcept {
    Guarded([&] {
        // A disabled Compute takes no press, as a disabled button takes no click.
        if (button == kComputeButton) {
            if (computeEnabled_) Compute();
            return;
        }
        if (button == kResetButton) return Reset();
        // A number that matches no step button falls out of the loop and does nothing.
        for (int grade = 1; grade <= kCountFieldCount; ++grade) {
            if (button == kStepButtons[grade - 1].plus) return StepCount(grade, +1);
            if (button == kStepButtons[grade - 1].minus) return StepCount(grade, -1);
        }
    });
}

void FormModel::PasteCounts(const GradeList& list) noexcept {
    Guarded([&] {
        NumberBuffer buffer;
        for (int grade = 1; grade <= kCountFieldCount; ++grade)
            Write(grade, numbers_.WriteGeneral(double(list.counts[grade - 1]), buffer));
    });
}

void FormModel::Write(int field, std::u16string_view text) {
    std::u16string& current = texts_[field - 1];
    if (current == text) return;
    current.assign(text);
    view_.TextWritten(field, current);
    // Guarded on its own, so a failed check is reported and the caller's loop still goes on to its
    // next field.
    if (IsCountField(field)) Guarded([&] { CheckCounts(field); });
}

void FormModel::SetColour(int field, FieldColour colour) {
    if (colours_[field - 1] == colour) return;
    colours_[field - 1] = colour;
    view_.ColourChanged(field, colour);
}

void FormModel::SetComputeEnabled(bool enabled) {
    if (computeEnabled_ == enabled) return;
    computeEnabled_ = enabled;
    view_.ComputeEnabledChanged(enabled);
}

void FormModel::CheckCounts(int field) {
    // Index 0 is unused, and the rest is uninitialised until the loop below has read every grade.
    std::array<double, kCountFieldCount + 1> count; // by grade
    for (const int grade : kReadOrders[field - 1])
        count[grade] = ReadCount(grade);
    SetColour(field, IsBelowZero(count[field]) ? FieldColour::Red : FieldColour::Black);
    bool noneNegative = true;
    for (int grade = 1; grade <= kCountFieldCount; ++grade)
        noneNegative = noneNegative && !IsBelowZero(count[grade]);
    SetComputeEnabled(noneNegative);
}

void FormModel::StepCount(int field, double step) {
    // An unreadable text throws here, before any write, so the field keeps it.
    const double count = ReadCount(field);
    NumberBuffer buffer;
    Write(field, numbers_.WriteGeneral(count + step, buffer));
}

GradeCount FormModel::ReadCounts() const {
    GradeCount counts;
    for (int grade = 1; grade <= kCountFieldCount; ++grade)
        counts[grade - 1] = ReadCount(grade);
    return counts;
}

void FormModel::Compute() {
    // All counts are read before the first result is written. An error later, in the computing,
    // leaves the results already written in their fields.
    const GradeCount counts = ReadCounts();
    ComputeGradeStats(counts, [this](GradeResult result, double value) {
        NumberBuffer buffer;
        Write(Describe(result).field, numbers_.WriteFixed(value, buffer));
    });
}

void FormModel::Reset() {
    NumberBuffer buffer;
    const std::u16string zero(numbers_.WriteGeneral(0, buffer));
    // Checks on the way still see old texts further on: from counts 1, 2, 3, 4 and "abc" in Edit5,
    // the writes of Edit1 to Edit4 each report "abc", and Edit5's is the first to pass.
    for (int n = 1; n <= kFieldCount; ++n)
        Write(n, zero);
}

} // namespace balohraf
