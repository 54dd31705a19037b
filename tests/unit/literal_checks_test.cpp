// The warning about a literal that equals no value of its column where a value is what it meant:
// which values count as meant, which comparisons are looked at, and that the warning is given
// only when no row at all equals the literal, also past the rows tried first.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/table.h"
#include "condition/condition_checks.h"
#include "condition/literal_mismatch.h"
#include "console_file.h"
#include "diagnostics/run_checks.h"
#include "e2e/run_folder.h"
#include "input/input_reader.h"
#include "run/relalg_run.h"

using namespace relalg;

namespace {

struct MeantCase {
  std::string literal;
  std::string value;
  std::optional<std::string> meaning;  // a part of the phrase; none: not meant
};

class LiteralMeantTest : public testing::TestWithParam<MeantCase> {};

TEST_P(LiteralMeantTest, TellsAValueTheLiteralMeant) {
  const MeantCase& c = GetParam();
  std::optional<std::string> meaning = literalMeant(c.literal, c.value);
  ASSERT_EQ(meaning.has_value(), c.meaning.has_value()) << c.literal << " / " << c.value;
  if (meaning) {
    EXPECT_NE(meaning->find(*c.meaning), std::string::npos) << *meaning;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiteralMeantTest,
    testing::Values(
        // Quotes of either kind, and only a pair of one kind.
        MeantCase{"'sales'", "sales", "quotes"}, MeantCase{"\"sales\"", "sales", "quotes"},
        MeantCase{"'sales\"", "sales", std::nullopt}, MeantCase{"''", "", "quotes"},
        MeantCase{"'sales'", "'sales'", std::nullopt},
        // Spaces and tabs around it.
        MeantCase{"1000 ", "1000", "spaces around"}, MeantCase{"\tit ", "it", "spaces around"},
        MeantCase{"   ", "", std::nullopt},
        // The same number written otherwise, either way round; another number is no match.
        MeantCase{"01200", "1200", "same number"}, MeantCase{"1200.00", "1200", "same number"},
        MeantCase{"1200", "1200.0", "same number"}, MeantCase{"+5", "5", "same number"},
        MeantCase{"-0.50", "-.5", std::nullopt}, MeantCase{"0.5", "00.50", "same number"},
        MeantCase{"1200", "12000", std::nullopt}, MeantCase{"12a", "012a", std::nullopt},
        MeantCase{"-0", "0", "same number"},
        // Spaces that end a value in the data.
        MeantCase{"ann", "ann ", "spaces after"}, MeantCase{"ann", "ann\t", "spaces after"},
        MeantCase{"ann", " ann", std::nullopt}, MeantCase{"", " ", std::nullopt},
        // Other texts.
        MeantCase{"sales", "Sales", std::nullopt}, MeantCase{"sales", "sales", std::nullopt}));

TEST(LiteralComparisonTest, OnlyEqualitiesOfAColumnAndALiteral) {
  Table table = Table::fromSchemaLine("emp(id int,name text,dept text)");
  ConditionReview review = reviewCondition(
      table, "OR(EQ(dept,'it'),AND(EQ(x,name),NOT(EQ(name,dept))),NEQ(dept,'it'),EQ(a,b))");
  ASSERT_EQ(review.literals.size(), 2u);
  EXPECT_EQ(review.literals[0].call, "EQ(dept,'it')");
  EXPECT_EQ(review.literals[0].column, 2);
  EXPECT_EQ(review.literals[0].literal, "'it'");
  EXPECT_EQ(review.literals[0].at, 11u);
  EXPECT_EQ(review.literals[1].column, 1);
  EXPECT_EQ(review.literals[1].literal, "x");
  EXPECT_EQ(review.literals[1].at, 24u);
}

// Runs relalg in-process with warnings on and returns what it wrote on standard error.
std::string warningsOf(const std::string& input) {
  RunFolder folder("relalg-literals");
  std::string inputPath = (folder.path() / "in.txt").string();
  { std::ofstream(inputPath, std::ios::binary) << input; }
  std::ostringstream diagnostics;
  RunSettings settings;
  settings.warnings = true;
  ConsoleFile console((folder.path() / "stdout").string());
  runRelalg({inputPath, (folder.path() / "out.txt").string(), false}, console.file(), diagnostics,
            settings);
  return diagnostics.str();
}

// Past the rows tried first, a row equal to the literal still keeps the warning away.
TEST(LiteralWarningTest, OnlyWhenNoRowAtAllEqualsTheLiteral) {
  std::string rows;
  // More than the copied first lines of a table hold.
  while (rows.size() < 2 * InputNotes::kSampledBytes) rows += "1,sales\n";
  const std::string head = "select(emp,EQ(dept,'sales'))\n\nemp(id int,dept text)\n";
  std::string warned = warningsOf(head + rows);
  EXPECT_NE(
      warned.find("EQ(dept,'sales') holds for no row of \"emp\", but \"dept\" holds \"sales\""),
      std::string::npos)
      << warned;
  EXPECT_EQ(warningsOf(head + rows + "2,'sales'\n"), "");
}

}  // namespace
