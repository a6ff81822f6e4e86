/*
 * Checks commandValue, which writes a value into command text according to a CommandForm, against
 * a table of cases. Each case pairs a name, a call that produces the text, and the text expected,
 * and the loop checks them one by one.
 */
#include "radio/Setting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vm {
namespace {

// How each kind of value is written into a command, a missing value included.
TEST(Setting, CommandValueWritesEachFormAsTheRadioTakesIt) {
    // The call is held in a std::function so that cases with different value types (Number,
    // Integer, Text, Flag, Float) fit in one array.
    struct Case {
        const char* name;
        std::function<std::string()> written;
        std::string expected;
    };
    // Missing values write "0" in the integer and flag forms and "" in the text form. In "text
    // cleaned", the double quote becomes ' and the CR LF pair becomes one space.
    const Case cases[] = {
        {"integer", [] { return commandValue(CommandForm::integer, Number(42)); }, "42"},
        {"negative 64-bit integer",
         [] { return commandValue(CommandForm::integer, Integer(-12000)); }, "-12000"},
        {"missing integer", [] { return commandValue(CommandForm::integer, Number()); }, "0"},
        {"text's leading integer",
         [] { return commandValue(CommandForm::integer, Text("2975 Hz")); }, "2975"},
        {"missing text as integer", [] { return commandValue(CommandForm::integer, Text()); }, "0"},
        {"number as flag", [] { return commandValue(CommandForm::flag, Number(7)); }, "1"},
        {"zero as flag", [] { return commandValue(CommandForm::flag, Integer(0)); }, "0"},
        {"true flag", [] { return commandValue(CommandForm::flag, Flag(true)); }, "1"},
        {"missing flag", [] { return commandValue(CommandForm::flag, Flag()); }, "0"},
        {"text cleaned", [] { return commandValue(CommandForm::text, Text("K1\"AB\r\nC")); },
         "K1'AB C"},
        {"missing text", [] { return commandValue(CommandForm::text, Text()); }, ""},
        {"one decimal", [] { return commandValue(CommandForm::decimals1, Float(88.5f)); }, "88.5"},
        {"three decimals", [] { return commandValue(CommandForm::decimals3, Float(0.6f)); },
         "0.600"},
        {"six decimals", [] { return commandValue(CommandForm::decimals6, Float(14.25f)); },
         "14.250000"},
    };
    for (const Case& c : cases) {
        // All cases share one test, so the case name is added to the failure message to show which
        // one failed.
        EXPECT_EQ(c.written(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vm
