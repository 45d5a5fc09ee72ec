// The batch as JSON Lines: one object per class, no header (batch.h describes the objects).
#pragma once

#include "batch.h"
#include "number_text.h"

#include <ostream>
#include <string>

namespace balohraf::cli {

class JsonLinesOutput final : public BatchOutput {
public:
    // `marks`: each object ends with the pupils absent, "absent": 2 (null when not read).
    JsonLinesOutput(std::ostream& out, NumberText numbers, bool marks = false);

    void Begin() override {}
    void Write(const ClassOutcome& outcome) override;
    void End() override;
    void Stop() noexcept override;

private:
    std::ostream& out_;
    NumberText numbers_;
    bool marks_;
    std::string line_;
};

} // namespace balohraf::cli
