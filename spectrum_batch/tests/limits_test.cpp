// The limits file: what it accepts, what it refuses, and how a figure is judged against it.

#include "spectrum_batch/limits.hpp"

#include <gtest/gtest.h>

namespace spectrum_batch {
namespace {

// Each entry leaves out some fields, CF_R its peak_nm and LED 460 its transmittance, so the
// document also shows that a limit need not give them all.
TEST(Limits, ReadsTargetsByNameInDocumentOrder) {
  const auto limits = read_limits(R"({
    "CF_R": {"xy": [0.68, 0.31], "tolerance": 0.02, "min_luminous_transmittance": 0.1},
    "LED 460": {"uv": [0.18, 0.13], "tolerance": 0.005, "peak_nm": [455, 465]}})");
  ASSERT_TRUE(limits.has_value()) << limits.error();
  ASSERT_EQ(limits->by_name.size(), 2u);
  // find gives a pointer, null for an unknown name as CF_G shows below, so it is asserted before
  // the first dereference.
  const Limit* led = limits->find("LED 460");
  ASSERT_NE(led, nullptr);
  EXPECT_EQ(led->colour->diagram, Diagram::uv);
  EXPECT_EQ(led->colour->tolerance, 0.005);
  EXPECT_EQ((*led->peak_nm)[1], 465);
  EXPECT_EQ(limits->find("CF_R")->min_luminous_transmittance, 0.1);
  EXPECT_EQ(limits->find("CF_G"), nullptr);
}

// A refused document and its whole error text; the strings are compared exactly, so a change of
// wording, punctuation or position breaks a case.
struct Refusal {
  const char* text;
  const char* message;
};

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithTheFieldAndThePlace) {
  const auto limits = read_limits(GetParam().text);
  ASSERT_FALSE(limits.has_value());
  EXPECT_EQ(limits.error(), GetParam().message);
}

// The column is where reading stood when the fault became certain. A missing tolerance is known
// only at the brace closing the entry, column 24; a second colour target at the bracket ending its
// array, column 41.
INSTANTIATE_TEST_SUITE_P(
    Limits, Refused,
    ::testing::Values(
        Refusal{R"({"A": {"xy": [0.3, 0.3]}})",
                "限值 “A”：xy 或 uv 目标须与 tolerance 一起给出 at line 1 column 24"},
        Refusal{R"({"A": {"xy": [0.3, 0.3], "uv": [0.2, 0.4], "tolerance": 1}})",
                "限值 “A” 的 uv：xy 与 uv 只能给一个 at line 1 column 41"},
        Refusal{
            R"({"A": {"tolerence": 0.01}})",
            "限值 “A”：未知字段 tolerence（可用：xy、uv、tolerance、min_luminous_transmittance、"
            "peak_nm） at line 1 column 25"},
        Refusal{R"({"A": {"peak_nm": [470, 450]}})",
                "限值 “A” 的 peak_nm：下限大于上限 at line 1 column 28"},
        Refusal{R"({"A": {"xy": [0.3], "tolerance": 0.1}})",
                "限值 “A” 的 xy：应为两个有限数值的数组 at line 1 column 18"},
        Refusal{R"({"A": {"min_luminous_transmittance": -0.1}})",
                "限值 “A” 的 min_luminous_transmittance：应为非负有限数值 at line 1 column 42"},
        Refusal{R"([1])",
                "限值文件：invalid type: sequence, expected an object keyed by spectrum name at "
                "line 1 column 3"}));

// uv is fixed about 0.39 from the (0.5, 0.25) target used below, so judging in the wrong diagram
// would fail the cases that must pass.
FilterFigures filter_at(double x, double y, double transmittance, double peak_nm) {
  FilterFigures figures;
  figures.xy = {x, y};
  figures.uv = {0.2, 0.5};
  figures.luminous_transmittance = transmittance;
  figures.peak_nm = peak_nm;
  return figures;
}

TEST(Verdicts, EachLimitNotMetIsOneReasonAndTheBoundaryPasses) {
  Limit limit;
  limit.colour = ColourTarget{Diagram::xy, 0.5, 0.25, 0.25};
  limit.min_luminous_transmittance = 0.1;
  limit.peak_nm = std::array<double, 2>{600, 640};
  // Exactly the tolerance away (every number here is exact in binary).
  EXPECT_TRUE(judge_filter(limit, filter_at(0.75, 0.25, 0.1, 640)).passed);
  // The other boundaries: 0.25 away along y instead of x, and the peak on the lower end of its
  // range.
  EXPECT_TRUE(judge_filter(limit, filter_at(0.5, 0.5, 0.1, 600)).passed);
  // All three limits are missed at once. Both offsets are 0.25, so the distance is 0.25 times the
  // square root of 2, or 0.3536; the reasons follow in the order colour, transmittance, peak.
  const Verdict verdict = judge_filter(limit, filter_at(0.75, 0.5, 0.09, 650));
  EXPECT_FALSE(verdict.passed);
  ASSERT_EQ(verdict.reasons.size(), 3u);
  EXPECT_EQ(verdict.reasons[0], "xy (0.7500, 0.5000) 距目标 (0.5, 0.25) 0.3536，超出容差 0.25");
  EXPECT_EQ(verdict.reasons[1], "光通透过率 0.09000 低于下限 0.1");
  EXPECT_EQ(verdict.reasons[2], "峰值波长 650 nm 不在 600–640 nm 内");
}

TEST(Verdicts, EmittersAreJudgedInUvAndHaveNoTransmittance) {
  Limit limit;
  limit.colour = ColourTarget{Diagram::uv, 0.2, 0.5, 0.001};
  EmitterFigures led;
  led.xy = {0.9, 0.9};  // not the diagram judged
  // 0.0005 off passes and 0.0015 off fails; both stay clear of the 0.001 edge, which is not exact
  // in binary.
  led.uv = {0.2005, 0.5};
  EXPECT_TRUE(judge_emitter(limit, led).passed);
  led.uv = {0.2, 0.5015};
  EXPECT_FALSE(judge_emitter(limit, led).passed);
  limit.min_luminous_transmittance = 0.5;
  // Back on the colour target, so the transmittance limit alone must fail the emitter.
  led.uv = {0.2, 0.5};
  const Verdict verdict = judge_emitter(limit, led);
  EXPECT_FALSE(verdict.passed);
  EXPECT_EQ(verdict.reasons.at(0), "光通透过率下限只适用于滤光片，此光谱按发光谱计算");
}

}  // namespace
}  // namespace spectrum_batch
