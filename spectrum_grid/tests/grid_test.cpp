#include "spectrum_grid/grid.hpp"

#include <gtest/gtest.h>

namespace spectrum_grid {
namespace {

// Index and wavelength are inverse to each other over the whole grid, and the ends are the
// standard's 380 and 780 nm.
TEST(Grid, IndexAndWavelengthAreInverse) {
  EXPECT_EQ(nm_at(0), 380);
  EXPECT_EQ(nm_at(count - 1), 780);
  EXPECT_EQ(wavelengths_nm.front(), 380.0);
  EXPECT_EQ(wavelengths_nm.back(), 780.0);
  for (std::size_t i = 0; i < count; ++i) {
    EXPECT_EQ(index_of(nm_at(i)), i);
    EXPECT_EQ(wavelengths_nm[i], wavelength_at(i));
  }
}

TEST(Grid, ContainsOnlyTheSampledWavelengths) {
  EXPECT_TRUE(contains(380));
  EXPECT_TRUE(contains(555));
  EXPECT_TRUE(contains(780));
  EXPECT_FALSE(contains(379));
  EXPECT_FALSE(contains(781));
}

}  // namespace
}  // namespace spectrum_grid
