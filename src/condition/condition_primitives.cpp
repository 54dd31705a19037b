/*
 * Works out each comparison or connective as a bool and turns it into a view of kTrue or kFalse,
 * so a result never refers to the operands' bytes.
 */
#include "condition/condition_primitives.h"

namespace relalg {

// std::string_view compares bytes as unsigned values, a proper prefix first: text order.
namespace {
std::string_view truthWord(bool value) {
  return value ? kTrue : kFalse;
}
}  // namespace

std::string_view evalEQ(std::string_view left, std::string_view right) {
  return truthWord(left == right);
}
std::string_view evalNEQ(std::string_view left, std::string_view right) {
  return truthWord(left != right);
}
std::string_view evalLT(std::string_view left, std::string_view right) {
  return truthWord(left < right);
}
// With "10" and "9", right < left is false, so the negation gives "true".
std::string_view evalLTE(std::string_view left, std::string_view right) {
  return truthWord(!(right < left));
}
std::string_view evalGT(std::string_view left, std::string_view right) {
  return truthWord(right < left);
}
std::string_view evalGTE(std::string_view left, std::string_view right) {
  return truthWord(!(left < right));
}
std::string_view evalAND(std::string_view first, std::string_view second) {
  return truthWord(first == kTrue && second == kTrue);
}
std::string_view evalOR(std::string_view first, std::string_view second) {
  return truthWord(first == kTrue || second == kTrue);
}
// Only "false" gives "true": a text that is no truth word, such as "abc", gives "false" just as
// "true" does.
std::string_view evalNOT(std::string_view operand) {
  return truthWord(operand == kFalse);
}

}  // namespace relalg
