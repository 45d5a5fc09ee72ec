// The main window's behaviour without its widgets: the field texts with their colours,
// whether Compute is enabled, and what each change and each button does to them. A view (the
// Qt window, or any other) shows the state and hands the user's events in; the model tells it
// of every change it makes, and of every error, the moment it happens.
#pragma once

#include "errors.h"
#include "grade_list.h"
#include "grade_stats.h"
#include "number_text.h"
#include "utf.h"

#include <array>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace balohraf {

// The form's roles, named here once: the window and the page find their controls by these
// numbers (field n is the control Edit<n>, button n is Button<n>), and the page's build reads
// the `inline constexpr int` lines below as they are (web/make_page.py), so each stays a plain
// number on a line of its own.
inline constexpr int kCountFieldCount = 12; // Edit1 ... Edit12: the counts, grade 1 first
inline constexpr int kFieldCount = 37;      // then the 25 result fields, Edit13 ... Edit37
// Edit33 ... Edit37, the last row's results, have no colour of their own.
inline constexpr int kFirstColourlessField = 33;
inline constexpr int kButtonCount = 26; // Button1 ... Button26
inline constexpr int kComputeButton = 1;
inline constexpr int kResetButton = 26;
static_assert(kCountFieldCount == std::tuple_size_v<GradeCount>, "one count field a grade");

constexpr bool IsCountField(int field) noexcept {
    return field <= kCountFieldCount;
}

// The step buttons of each count field's column, "+1" and "-1"; every button that is neither
// Compute nor Reset is one of them.
struct StepButtons {
    int plus, minus;
};
inline constexpr std::array<StepButtons, kCountFieldCount> kStepButtons{{{5, 6},
                                                                         {10, 8},
                                                                         {16, 17},
                                                                         {7, 9},
                                                                         {18, 11},
                                                                         {2, 23},
                                                                         {22, 24},
                                                                         {12, 19},
                                                                         {3, 13},
                                                                         {4, 21},
                                                                         {14, 20},
                                                                         {15, 25}}};

// The colours a field is shown in: the count fields turn red while their count is below zero;
// the colourless fields have none of their own.
enum class FieldColour : std::uint8_t { Black, Red, None };

constexpr FieldColour InitialColour(int field) noexcept {
    return field < kFirstColourlessField ? FieldColour::Black : FieldColour::None;
}

// The colour by the name a view that knows colours by name (the page's script) is told.
constexpr std::string_view FieldColourName(FieldColour colour) noexcept {
    switch (colour) {
    case FieldColour::Black:
        return "black";
    case FieldColour::Red:
        return "red";
    case FieldColour::None:
        return "none";
    }
    return "black";
}

// What the model tells its view. Each call is made synchronously, in the middle of the
// handler that causes it; ShowError in particular may keep the handler waiting (a modal box),
// and the handler goes on from where it was once it returns.
class FormView {
public:
    // Field n now holds text (a write from a handler that changed it); the field's check, if
    // it has one, runs right after this returns.
    virtual void TextWritten(int field, std::u16string_view text) = 0;
    virtual void ColourChanged(int field, FieldColour colour) = 0;
    virtual void ComputeEnabledChanged(bool enabled) = 0;
    // An error stopped a handler: the message without the final stop the box adds
    // (WithFinalStop).
    virtual void ShowError(std::u16string_view message) = 0;

protected:
    ~FormView() = default;
};

class FormModel {
public:
    // Every field starts empty and black (the last row's fields without colour), Compute
    // enabled; the view loads its designed texts with Load.
    explicit FormModel(FormView& view, NumberText numbers = NumberText()) noexcept;

    std::u16string_view Text(int field) const noexcept { return texts_[field - 1]; }
    FieldColour Colour(int field) const noexcept { return colours_[field - 1]; }
    bool ComputeEnabled() const noexcept { return computeEnabled_; }
    NumberText Numbers() const noexcept { return numbers_; }
    void SetNumbers(NumberText numbers) noexcept { numbers_ = numbers; }

    // The view's events. Each is a boundary: an error inside it goes to the view's ShowError
    // and no further.
    // The user changed field n to text: it already shows it; a count field's check runs.
    void Changed(int field, std::u16string_view text) noexcept;
    // Button n was pressed: Compute (only while enabled), Reset or a step button.
    void Pressed(int button) noexcept;
    // The paste's OK: each grade's count written into its field, Edit1 first, as typing it
    // would (a text left as it was is no change; each change runs the field's check).
    void PasteCounts(const GradeList& list) noexcept;

    // A text the view shows that reached it by no event (set up while it was not listening):
    // taken as it is, with no check and no notice.
    void Load(int field, std::u16string_view text) { texts_[field - 1].assign(text); }

    // The handlers themselves; each throws at its first error. A check nested in one of their
    // writes reports its own error and the handler goes on.
    // Edit<n>Change: reads the twelve counts in the field's own order, colours the field and
    // enables Compute exactly when no count is below zero.
    void CheckCounts(int field);
    // A step button: adds step (+1 or -1) to count field `field` and writes it back.
    void StepCount(int field, double step);
    // Compute: the counts in grade order, then each result written the moment it is produced.
    void Compute();
    // Reset: "0" into every field in order, each changed count field checked during its
    // write, seeing the fields before it reset and the later ones not yet.
    void Reset();
    // The twelve counts, grade 1 first, read in that order as Compute reads them.
    GradeCount ReadCounts() const;

private:
    double ReadCount(int grade) const { return numbers_.ParseCount(texts_[grade - 1]); }
    // A write that leaves the text as it is does nothing at all; one that changes it notifies
    // the view, then runs the field's check before it returns.
    void Write(int field, std::u16string_view text);
    void SetColour(int field, FieldColour colour);
    void SetComputeEnabled(bool enabled);
    template <class Handler> void Guarded(Handler&& handler) noexcept;

    FormView& view_;
    NumberText numbers_;
    std::array<std::u16string, kFieldCount> texts_;
    std::array<FieldColour, kFieldCount> colours_;
    bool computeEnabled_ = true;
};

// Hands the message of the exception being handled to sink (void(std::u16string_view)); only
// inside a catch block. The core's errors carry their text; anything else gets a fixed one.
template <class Sink> void ReportCurrentError(Sink&& sink) noexcept {
    try {
        try {
            throw;
        } catch (const StatsError& error) {
            sink(std::u16string_view(error.message()));
        } catch (const std::bad_alloc&) {
            sink(std::u16string_view(u"Out of memory"));
        } catch (const std::exception& error) {
            sink(std::u16string_view(Utf8ToUtf16(error.what())));
        } catch (...) {
            sink(std::u16string_view(u"Unexpected error"));
        }
    } catch (...) {
        // Nothing is left to tell the user with; the caller must go on regardless.
    }
}

} // namespace balohraf
