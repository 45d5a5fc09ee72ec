/*
 * Checks which characters two predicates accept, each from a table of code points paired with the
 * expected answer. They differ on purpose-built entries: ';' and '"' pass UsableSeparator but fail
 * UsableInCells, while a space does the reverse.
 */
#include "separator.h"

#include <gtest/gtest.h>

#include <utility>

namespace balohraf::cli {
namespace {

TEST(Separators, TheOptionRefusesTheGrammarsCharactersAndControls) {
    const std::pair<char32_t, bool> cases[] = {
        {U'.', true},     {U',', true},     {U'\u066B', true},  {U'\u00B7', true},
        {U';', true},     {U'"', true},     {U'\u00A0', true}, // after the C1 controls
        {U'0', false},    {U'9', false},    {U'+', false},      {U'-', false},
        {U'E', false},    {U'e', false},    {U' ', false},      {U'\t', false},
        {U'\x1F', false}, {U'\x7F', false}, {U'\u0085', false}, {U'\u009F', false},
    };
    // The cast makes a failure print the code point as a number, since C++20 streams refuse a
    // char32_t and a control would not show.
    for (auto [c, usable] : cases)
        EXPECT_EQ(UsableSeparator(c), usable) << "code point " << static_cast<unsigned>(c);
}

TEST(Separators, TheCellsRefuseTheirSeparatorsQuotesAndC0Controls) {
    const std::pair<char32_t, bool> cases[] = {
        {U'.', true},   {U',', true},   {U'\u066B', true}, {U'\'', true},
        {U' ', true},   {U';', false},  {U'"', false},     {U'\t', false},
        {U'\n', false}, {U'\r', false}, {U'\0', false},    {U'\x1F', false},
    };
    for (auto [c, usable] : cases)
        EXPECT_EQ(UsableInCells(c), usable) << "code point " << static_cast<unsigned>(c);
}

} // namespace
} // namespace balohraf::cli
