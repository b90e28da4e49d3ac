// The action record that the browser's processes send each other as a WebKit2 message body: a
// WebKit2 array of four items, WKUInt64 first_number, WKString first_text, WKString second_text,
// WKUInt64 second_number.
#pragma once

#include <WebKit2/WKBase.h>

#include <cstdint>
#include <string>

struct action_id_t {
    uint32_t first_number;
    std::string first_text;
    std::string second_text;
    uint32_t second_number;
};

// A new array holding the record; the caller owns its one reference.
WKTypeRef createSerialization(const action_id_t& action);

// Fills action from a serialised record. The value comes from another process: a value of any
// other shape (NULL included) raises std::runtime_error "restoreFromSerialization(): " followed by
// the failed check, with action untouched. The value and its reference counts stay as they were.
void restoreFromSerialization(action_id_t& action, WKTypeRef serialization);
