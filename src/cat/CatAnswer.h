#pragma once
// The answer to one command, in the form the client asked for.
//
// Plain form: a query that succeeds answers its values, one a line; anything else answers
// "RPRT <code>" (0 for success, else one of the protocol's negative error codes).
// Extended form: the command's long name and its arguments as received ("set_mode: USB 2400"),
// then each value as "<key>: <value>", then "RPRT <code>", each record followed by the separator
// and the whole answer by a line feed: "get_freq:;Frequency: 14074000;RPRT 0\n".
// A few answers keep rigctld's own quirks, so that a program written against it reads ours
// alike: their value ends with a line feed whatever the separator ("get_powerstat:;Power
// Status: 1\nRPRT 0\n"), and the lock query reports after its plain value ("0\nRPRT 0\n").
#include "cat/CatRequest.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vm::cat {

// The protocol's error codes that this server answers with.
enum CatCode : int {
    kOk = 0,
    kInvalidParameter = -1,  // a value that is not accepted, or the wrong number of them
    kNotImplemented = -4,    // a command this server does not answer
    kIoError = -6,           // no radio is open
    kRejected = -9,          // the slice is locked, or a split would use one slice for both
    kNotAvailable = -11,     // the slice asked for does not exist
};

struct CatValue {
    std::string_view key;  // the extended form's key; empty: the value alone
    std::string value;
    bool endsLine = false;  // followed by a line feed in place of the separator
};

struct CatResult {
    CatResult() = default;
    CatResult(int resultCode, std::vector<CatValue> resultValues = {},
              bool reportAfterValues = false)
        : code(resultCode), values(std::move(resultValues)), plainReport(reportAfterValues) {}

    int code = kOk;
    std::vector<CatValue> values;  // a query's values; only read when `code` is kOk
    bool plainReport = false;      // the plain form reports after the values too
};

std::string formatAnswer(const CatRequest& request, const CatResult& result);

}  // namespace vm::cat
