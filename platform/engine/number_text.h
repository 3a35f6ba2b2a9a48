// Numbers as text and back, in the forms the standard character conversions give: the
// shortest text that reads back as the same value ("5", "7.5", "1e+20"), and a whole text
// read as a number (no blanks, no '+', no hexadecimal). The conversions of the standard
// library are used where it has them for floating point (libstdc++); elsewhere (the
// browser's libc++) the same texts come from printf and strtod.
#pragma once

#include <string>
#include <string_view>

namespace engine {

std::string ShortestText(double value);
std::string ShortestText(float value);
// True when all of `text` is a number within the range of a double, stored in `out`.
bool ReadNumber(std::string_view text, double& out);

// The printf and strtod versions, built everywhere so that they can be checked against the
// standard conversions.
std::string ShortestTextByPrintf(double value);
std::string ShortestTextByPrintf(float value);
bool ReadNumberByStrtod(std::string_view text, double& out);

}  // namespace engine
