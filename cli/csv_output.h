// The batch as CSV: a header row, then one row per class (batch.h describes the columns).
#pragma once

#include "batch.h"
#include "number_text.h"

#include <ostream>
#include <string>

namespace balohraf::cli {

class CsvOutput final : public BatchOutput {
public:
    CsvOutput(std::ostream& out, NumberText numbers, const BatchOptions& options);

    void Begin() override;
    void Write(const ClassOutcome& outcome) override;
    void End() override;
    void Stop() noexcept override;

private:
    std::ostream& out_;
    NumberText numbers_;
    HeaderNames header_;
    bool bom_;
    bool marks_; // an absent column last
    std::string row_;
};

} // namespace balohraf::cli
