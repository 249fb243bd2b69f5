#include "spectrum_explore/design.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "spectrum_explore/sweep.hpp"

namespace spectrum_explore {
namespace {

DesignGoal small_goal() {
  DesignGoal goal;
  goal.space.blue_peak_nm = {445, 465, 5};
  goal.space.green_peak_nm = {520, 540, 5};
  goal.space.blue_current_ma = {20, 60, 40};
  goal.maximise = Figure::panel_bt2020_xy;
  return goal;
}

// The best feasible row of the goal's grid, found by looking at every row.
std::optional<DesignFigures> brute_force_best(const DesignGoal& goal) {
  std::optional<DesignFigures> best;
  for (const auto& row : sweep_all(goal.space, 2)) {
    if (feasible(row, goal) &&
        (!best || value_of(row, goal.maximise) > value_of(*best, goal.maximise))) {
      best = row;
    }
  }
  return best;
}

TEST(Design, WithoutRefinementFindsTheBestGridPointExactly) {
  DesignGoal goal = small_goal();
  goal.refine = false;
  goal.required_checks = {false, false, true, false};  // the peak-ratio item: some pass
  const auto expected = brute_force_best(goal);
  ASSERT_TRUE(expected);
  const DesignResult result = design(goal, 2);
  ASSERT_TRUE(result.best);
  EXPECT_EQ(csv_row(*result.best), csv_row(*expected));
  EXPECT_EQ(result.runs, grid_of(goal.space).size());
  EXPECT_EQ(result.coarse_runs, result.runs);
}

TEST(Design, RefinementOnlyImprovesAndItsAnswerIsARealRun) {
  DesignGoal goal = small_goal();
  const auto coarse = brute_force_best(goal);
  ASSERT_TRUE(coarse);
  const DesignResult result = design(goal, 2);
  ASSERT_TRUE(result.best);
  EXPECT_GE(value_of(*result.best, goal.maximise), value_of(*coarse, goal.maximise));
  EXPECT_GT(result.runs, result.coarse_runs);
  EXPECT_TRUE(feasible(*result.best, goal));
  // Inside the ranges, and the figures are those of a single run of that point.
  const DesignPoint& p = result.best->point;
  EXPECT_GE(p.blue_peak_nm, 445);
  EXPECT_LE(p.blue_peak_nm, 465);
  EXPECT_GE(p.blue_current_ma, 20);
  EXPECT_LE(p.blue_current_ma, 60);
  EXPECT_EQ(p.green_current_ma, p.blue_current_ma);  // no green range: follows the blue current
  EXPECT_EQ(csv_row(*result.best), csv_row(evaluate(input_at(goal.space.base, p))));
}

TEST(Design, TheParetoFrontTradesCoverageAgainstKb) {
  DesignGoal goal = small_goal();
  goal.refine = false;
  const DesignResult result = design(goal, 2);
  ASSERT_FALSE(result.pareto.empty());
  for (std::size_t i = 1; i < result.pareto.size(); ++i) {
    EXPECT_GT(result.pareto[i].kb_w_per_lm, result.pareto[i - 1].kb_w_per_lm);
    EXPECT_GT(value_of(result.pareto[i], goal.maximise),
              value_of(result.pareto[i - 1], goal.maximise));
  }
  // No feasible design beats a front member in both figures.
  for (const auto& row : sweep_all(goal.space, 2)) {
    if (!feasible(row, goal)) continue;
    for (const auto& member : result.pareto) {
      EXPECT_FALSE(row.kb_w_per_lm < member.kb_w_per_lm &&
                   value_of(row, goal.maximise) > value_of(member, goal.maximise));
    }
  }
  // The best design is the front's last (highest figure).
  EXPECT_EQ(csv_row(result.pareto.back()), csv_row(*result.best));
}

TEST(Design, TheKbLimitAndAnUnreachableTargetAreConstraints) {
  DesignGoal goal = small_goal();
  goal.refine = false;
  const DesignResult free = design(goal, 2);
  ASSERT_GE(free.pareto.size(), 2u);
  // A limit just under the best design's K_B: the answer changes and respects it.
  goal.kb_max_w_per_lm = free.best->kb_w_per_lm * (1 - 1e-12);
  const DesignResult limited = design(goal, 2);
  ASSERT_TRUE(limited.best);
  EXPECT_LE(limited.best->kb_w_per_lm, *goal.kb_max_w_per_lm);
  EXPECT_LT(value_of(*limited.best, goal.maximise), value_of(*free.best, goal.maximise));

  goal.kb_max_w_per_lm.reset();
  goal.space.base.target = {0.08, 0.85, 0.005};  // outside every gamut: no run hits it
  goal.refine = true;
  const DesignResult none = design(goal, 2);
  EXPECT_FALSE(none.best);
  EXPECT_TRUE(none.pareto.empty());
  EXPECT_EQ(none.feasible, 0u);
}

}  // namespace
}  // namespace spectrum_explore
