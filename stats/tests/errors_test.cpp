/*
 * Checks WithFinalStop against a table of messages and the texts they are to be shown as.
 */
#include "errors.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace balohraf {
namespace {

TEST(FinalStop, AppendedOnlyAfterACharacterAboveTheFullStop) {
    // The last character's code decides: the slash, U+002F, is just above the full stop, U+002E,
    // and gets one; the dash, U+002D, does not.
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        {u"", u""},
        {u"Invalid floating point operation", u"Invalid floating point operation."},
        {u"ends.", u"ends."},
        {u"space ", u"space "},
        {u"bang!", u"bang!"},
        {u"comma,", u"comma,"},
        {u"dash-", u"dash-"},
        {u"slash/", u"slash/."},
        {u"quote'", u"quote'"},
        {u"digit0", u"digit0."},
        {u"кінець", u"кінець."},
    };
    for (auto [message, shown] : cases)
        EXPECT_EQ(WithFinalStop(message), shown);
}

} // namespace
} // namespace balohraf
