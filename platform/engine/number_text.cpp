// Numbers as text and back.
#include "platform/engine/number_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

// The fewest significant digits that read back as `value`, as printf writes them in
// scientific form, then written in whichever of the fixed and the scientific forms is
// shorter (the fixed one on a tie), as the standard conversion chooses.
template <class T>
std::string Shortest(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  constexpr bool kFloat = sizeof(T) == sizeof(float);
  constexpr int kMaxDigits = kFloat ? 9 : 17;
  char text[64];
  for (int digits = 1;; ++digits) {
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    const T back = kFloat ? static_cast<T>(std::strtof(text, nullptr))
                          : static_cast<T>(std::strtod(text, nullptr));
    if (back == value || digits == kMaxDigits) break;
  }
  const std::string printed = text;
  const bool negative = printed.front() == '-';
  const std::size_t e = printed.find('e');
  std::string mantissa;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i)
    if (printed[i] != '.') mantissa += printed[i];
  const int exponent = std::atoi(printed.c_str() + e + 1);
  const int length = static_cast<int>(mantissa.size());

  std::string scientific = mantissa.substr(0, 1);
  if (length > 1) scientific += "." + mantissa.substr(1);
  const int magnitude = std::abs(exponent);
  scientific += std::string(exponent < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") +
                std::to_string(magnitude);

  // A whole number in the fixed form is written with all its digits (as "%.0f" does), as
  // long as the shortest digits padded with zeros. Past 10^24 the scientific form is the
  // shorter one whatever the digits.
  if (exponent > 24) return (negative ? "-" : "") + scientific;
  std::string fixed;
  if (exponent >= length - 1) {
    std::snprintf(text, sizeof text, "%.0f", std::fabs(static_cast<double>(value)));
    fixed = text;
  } else if (exponent >= 0)
    fixed = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            mantissa.substr(static_cast<std::size_t>(exponent) + 1);
  else
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
  return (negative ? "-" : "") + (scientific.size() < fixed.size() ? scientific : fixed);
}

#if defined(__cpp_lib_to_chars)
template <class T>
std::string ShortestByLibrary(T value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}
#endif

}  // namespace

std::string ShortestTextByPrintf(double value) {
  return Shortest(value);
}

std::string ShortestTextByPrintf(float value) {
  return Shortest(value);
}

bool ReadNumberByStrtod(std::string_view text, double& out) {
  // strtod also takes leading blanks, a '+' and hexadecimal numbers, which are not numbers
  // here.
  if (text.empty() || text.front() == '+' || text.find_first_of(" \t\n\v\f\rxX") != text.npos)
    return false;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (errno == ERANGE || end != copy.c_str() + copy.size()) return false;
  out = value;
  return true;
}

#if defined(__cpp_lib_to_chars)

std::string ShortestText(double value) {
  return ShortestByLibrary(value);
}

std::string ShortestText(float value) {
  return ShortestByLibrary(value);
}

bool ReadNumber(std::string_view text, double& out) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

#else

std::string ShortestText(double value) {
  return ShortestTextByPrintf(value);
}

std::string ShortestText(float value) {
  return ShortestTextByPrintf(value);
}

bool ReadNumber(std::string_view text, double& out) {
  return ReadNumberByStrtod(text, out);
}

#endif

}  // namespace engine
