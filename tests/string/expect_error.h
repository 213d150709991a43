#pragma once

#include <gtest/gtest.h>
#include <string>

// Runs call and expects an exception of exactly type E (not a subclass) with the given text.
template <class E, class Call>
void expect_error(Call&& call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "no exception, expected: " << text;
    } catch (const E& error) {
        EXPECT_EQ(typeid(error), typeid(E));
        EXPECT_EQ(error.what(), text);
    } catch (...) {
        ADD_FAILURE() << "another exception, expected: " << text;
    }
}

inline std::string range_text(const char* operation, std::size_t pos, std::size_t size) {
    return std::string(operation) + ": __pos (which is " + std::to_string(pos) +
           ") > this->size() (which is " + std::to_string(size) + ")";
}

inline const std::string null_text = "basic_string::_M_construct null not valid";
