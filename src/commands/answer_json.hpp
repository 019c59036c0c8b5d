#pragma once
// Results written as the compact JSON of an answer: text, flags, nothing and
// lists. The records' own are in record_answers.hpp.
#include <string>
#include <vector>

#include "json/json.hpp"
#include "support/result.hpp"

namespace vantrel {

inline std::string answer_json(const std::string& text) { return json_string_literal(text); }
inline std::string answer_json(bool value) { return value ? "true" : "false"; }
inline std::string answer_json(const Unit&) { return "null"; }

template <class T>
std::string answer_json(const std::vector<T>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += answer_json(items[i]);
    }
    return out + "]";
}

}  // namespace vantrel
