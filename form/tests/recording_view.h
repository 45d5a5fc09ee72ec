// A view that writes down what the model tells it, in order, as readable lines.
#pragma once

#include "form_model.h"
#include "utf.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace balohraf::testing {

using Events = std::vector<std::string>;

inline std::string Utf8(std::u16string_view text) {
    return Utf16ToUtf8(text);
}

// The model's own name of the colour; the events the tests expect spell it out.
inline std::string ColourName(FieldColour colour) {
    return std::string(FieldColourName(colour));
}

class RecordingView : public FormView {
public:
    void TextWritten(int field, std::u16string_view text) override {
        events.push_back("Edit" + std::to_string(field) + " = " + Utf8(text));
    }
    void ColourChanged(int field, FieldColour colour) override {
        events.push_back("Edit" + std::to_string(field) + " " + ColourName(colour));
    }
    void ComputeEnabledChanged(bool enabled) override {
        events.push_back(enabled ? "Compute enabled" : "Compute disabled");
    }
    void ShowError(std::u16string_view message) override {
        events.push_back("box " + Utf8(message));
        if (onError) onError();
    }

    std::vector<std::string> events;
    // Called while the box is up: what a user sees behind it.
    std::function<void()> onError;
};

} // namespace balohraf::testing
