#include "spectrum_colorimeter/cie.hpp"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "spectrum_colorimeter/cie_json.hpp"
#include "spectrum_colorimeter/illuminants.hpp"
#include "spectrum_grid/grid.hpp"
#include "spectrum_text/json_write.hpp"

namespace spectrum_colorimeter {
namespace {

// Rows of a published table (header skipped), each row's columns as doubles.
std::vector<std::vector<double>> read_csv(const std::string& name) {
  std::ifstream file(std::string(LUMORA_COLORIMETER_TEST_DATA) + "/" + name);
  EXPECT_TRUE(file.good()) << name;
  std::vector<std::vector<double>> rows;
  std::string line;
  std::getline(file, line);
  while (std::getline(file, line)) {
    std::vector<double> row;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::stod(cell));
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<double> delta_at(std::uint32_t wavelength_nm) {
  std::vector<double> spectrum(spectrum_grid::count, 0.0);
  spectrum[spectrum_grid::index_of(wavelength_nm)] = 1.0;
  return spectrum;
}

TEST(Observer1nm, ReturnsTheRowsAtMultiplesOfFiveAndInterpolatesBetween) {
  const auto table = observer_table_5nm();
  const ColorMatching cmf = observer_1nm();
  for (const ObserverRow& row : table) {
    const std::size_t k = spectrum_grid::index_of(row.wavelength_nm);
    EXPECT_EQ(cmf.x_bar[k], row.x_bar) << row.wavelength_nm;
    EXPECT_EQ(cmf.y_bar[k], row.y_bar) << row.wavelength_nm;
    EXPECT_EQ(cmf.z_bar[k], row.z_bar) << row.wavelength_nm;
  }
  // 383 nm lies 3/5 of the way from the 380 row to the 385 row.
  EXPECT_EQ(cmf.x_bar[spectrum_grid::index_of(383)], 0.001368 * 0.4 + 0.002184 * 0.6);
  EXPECT_EQ(cmf.z_bar[spectrum_grid::index_of(383)], 0.00645 * 0.4 + 0.0105 * 0.6);
  // At 779 nm t = 399 / 5 is not exact in binary and f = t - 79 is 0.7999999999999972, not 0.8;
  // the last bits follow the formula t = (λ - 380) / 5, f = t - floor(t).
  const double f = 399.0 / 5 - 79;
  EXPECT_EQ(cmf.y_bar[spectrum_grid::index_of(779)], 0.000021 * (1 - f) + 0.000015 * f);
}

TEST(ComputeXyz, MonochromaticStimuliPickOneRowOfTheTable) {
  const Xyz at555 = compute_xyz(delta_at(555));
  EXPECT_EQ(at555.X, 0.51205);
  EXPECT_EQ(at555.Y, 1.0);
  EXPECT_EQ(at555.Z, 0.00575);

  // Every row: the stimulus lands on the locus point of that row of the table.
  for (const ObserverRow& row : observer_table_5nm()) {
    const Xyz xyz = compute_xyz(delta_at(row.wavelength_nm));
    EXPECT_EQ(xyz.X, row.x_bar) << row.wavelength_nm;
    EXPECT_EQ(xyz.Y, row.y_bar) << row.wavelength_nm;
    EXPECT_EQ(xyz.Z, row.z_bar) << row.wavelength_nm;
  }

  const Xyz at383 = compute_xyz(delta_at(383));
  EXPECT_EQ(at383.X, 0.001368 * 0.4 + 0.002184 * 0.6);

  const Xyz at780 = compute_xyz(delta_at(780));
  EXPECT_EQ(at780.X, 0.000042);
  EXPECT_EQ(at780.Y, 0.000015);
  EXPECT_EQ(at780.Z, 0.0);
}

TEST(ComputeXyz, UsesAtMostTheGridAndAlignsShortInputsAt380) {
  const Xyz empty = compute_xyz({});
  EXPECT_EQ(empty.X, 0);
  EXPECT_EQ(empty.Y, 0);
  EXPECT_EQ(empty.Z, 0);
  EXPECT_FALSE(chromaticity(empty).has_value());

  std::vector<double> ramp(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i)
    ramp[i] = 1 + 0.01 * static_cast<double>(i);
  const Xyz full = compute_xyz(ramp);
  auto longer = ramp;
  longer.push_back(1e9);
  const Xyz extra = compute_xyz(longer);
  EXPECT_EQ(extra.X, full.X);
  EXPECT_EQ(extra.Y, full.Y);
  EXPECT_EQ(extra.Z, full.Z);

  // The first ten samples of a longer array: nothing past them may be read.
  const std::span<const double> first_ten = std::span(ramp).first(10);
  std::vector<double> padded(spectrum_grid::count, 0.0);
  std::copy(first_ten.begin(), first_ten.end(), padded.begin());
  const Xyz short_sum = compute_xyz(first_ten);
  const Xyz padded_sum = compute_xyz(padded);
  EXPECT_EQ(short_sum.X, padded_sum.X);
  EXPECT_EQ(short_sum.Z, padded_sum.Z);
}

// Side by side, each spectrum's sums must be compute_xyz's to the bit, for every count and for
// lists that are not grid-long (summed over their own length).
TEST(ComputeXyzEach, GivesComputeXyzOfEachSpectrum) {
  std::mt19937_64 random(9);
  std::uniform_real_distribution<double> value(0, 1);
  std::vector<std::vector<double>> spectra(5, std::vector<double>(spectrum_grid::count));
  for (auto& spectrum : spectra) {
    for (double& v : spectrum) v = value(random) * std::exp(value(random) * 40 - 20);
  }
  spectra[3].resize(300);   // short
  spectra[4].push_back(7);  // long: the 402nd value is not read
  const auto same = [](const Xyz& a, const Xyz& b) {
    return std::bit_cast<std::array<std::uint64_t, 3>>(a) ==
           std::bit_cast<std::array<std::uint64_t, 3>>(b);
  };
  const auto two = compute_xyz_each<2>({spectra[0], spectra[1]});
  const auto three = compute_xyz_each<3>({spectra[0], spectra[1], spectra[2]});
  const auto four = compute_xyz_each<4>({spectra[0], spectra[1], spectra[2], spectra[4]});
  const auto five =
      compute_xyz_each<5>({spectra[0], spectra[1], spectra[2], spectra[3], spectra[4]});
  for (std::size_t i = 0; i < 2; ++i) EXPECT_TRUE(same(two[i], compute_xyz(spectra[i]))) << i;
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(same(three[i], compute_xyz(spectra[i]))) << i;
  EXPECT_TRUE(same(four[3], compute_xyz(spectra[4])));
  for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(same(five[i], compute_xyz(spectra[i]))) << i;
}

TEST(Chromaticity, NeedsAPositiveFiniteSum) {
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    Xyz xyz;
    bool present;
  } cases[] = {
      {{1, 2, 1}, true},    {{0, 0, 0}, false},
      {{1, -1, 0}, false},  {{1, -2, 0}, false},
      {{inf, 1, 1}, false}, {{1e308, 1e308, 0}, false},
      {{tiny, 0, 0}, true}, {{std::nan(""), 1, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(chromaticity(c.xyz).has_value(), c.present) << c.xyz.X;
  const auto xy = chromaticity({1, 2, 1});
  ASSERT_TRUE(xy.has_value());
  EXPECT_EQ(xy->x, 0.25);
  EXPECT_EQ(xy->y, 0.5);

  // Energy only above 650 nm: no z̄ there, yet a valid point on the red end of the locus.
  std::vector<double> deep_red(spectrum_grid::count, 0.0);
  for (std::uint32_t nm = 660; nm <= 700; ++nm) deep_red[spectrum_grid::index_of(nm)] = 1;
  const Xyz red = compute_xyz(deep_red);
  EXPECT_EQ(red.Z, 0);
  const auto red_xy = chromaticity(red);
  ASSERT_TRUE(red_xy.has_value());
  EXPECT_GT(red_xy->x, 0.73);

  // Negative values whose sums cancel leave no chromaticity.
  std::vector<double> cancelling(spectrum_grid::count, 0.0);
  cancelling[spectrum_grid::index_of(555)] = 1;
  cancelling[spectrum_grid::index_of(560)] = -2;
  EXPECT_FALSE(chromaticity(compute_xyz(cancelling)).has_value());
}

// The observer table is an older rounding of the CIE functions: its spectrum locus agrees with
// the CIE's published one within 1e-4 from 400 to 700 nm (measured: at most 5.1e-5, at 485 nm)
// and within 3e-3 at the ends (measured: 2.8e-3 at 775 nm, 2.7e-3 at 385 nm).
TEST(ComputeXyz, MonochromaticStimuliLandOnThePublishedSpectrumLocus) {
  const auto locus = read_csv("cie1931_locus_xy_5nm.csv");
  ASSERT_EQ(locus.size(), kObserverRows);
  for (const auto& row : locus) {
    const auto nm = static_cast<std::uint32_t>(row[0]);
    const auto xy = chromaticity(compute_xyz(delta_at(nm)));
    ASSERT_TRUE(xy.has_value()) << nm;
    const double tolerance = nm >= 400 && nm <= 700 ? 1e-4 : 3e-3;
    EXPECT_NEAR(xy->x, row[1], tolerance) << nm;
    EXPECT_NEAR(xy->y, row[2], tolerance) << nm;
  }
}

TEST(ComputeXyz, IlluminantD65LandsOnItsPublishedWhitePoint) {
  const auto d65 = cie_d65();
  const auto xy = chromaticity(compute_xyz(d65));
  ASSERT_TRUE(xy.has_value());
  EXPECT_NEAR(xy->x, 0.31272, 1e-4);
  EXPECT_NEAR(xy->y, 0.32903, 1e-4);

  // The CIE's 5 nm table (the rows at multiples of 5 nm) placed on its own wavelengths only: the
  // sums see the table rows unchanged.
  std::vector<double> sparse(spectrum_grid::count, 0.0);
  for (int nm = spectrum_grid::first_nm; nm <= spectrum_grid::last_nm; nm += 5) {
    sparse[spectrum_grid::index_of(nm)] = d65[spectrum_grid::index_of(nm)];
  }
  const auto sparse_xy = chromaticity(compute_xyz(sparse));
  ASSERT_TRUE(sparse_xy.has_value());
  EXPECT_NEAR(sparse_xy->x, 0.31272, 1e-4);
  EXPECT_NEAR(sparse_xy->y, 0.32903, 1e-4);
}

TEST(ComputeXyz, IlluminantALandsOnItsPublishedWhitePoint) {
  // CIE illuminant A as CIE 15 defines it, Planck's law with c2 = 1.435e7 nm·K at 2848 K,
  // relative to 100 at 560 nm.
  std::vector<double> spd(spectrum_grid::count);
  for (std::size_t i = 0; i < spectrum_grid::count; ++i) {
    const double nm = spectrum_grid::nm_at(i);
    spd[i] = 100 * std::pow(560 / nm, 5) * (std::exp(1.435e7 / (2848 * 560.0)) - 1) /
             (std::exp(1.435e7 / (2848 * nm)) - 1);
  }
  const auto xy = chromaticity(compute_xyz(spd));
  ASSERT_TRUE(xy.has_value());
  EXPECT_NEAR(xy->x, 0.44757, 1e-4);
  EXPECT_NEAR(xy->y, 0.40745, 1e-4);
}

TEST(ComputeRgbXy, KeepsTheOrderRGB) {
  const auto colors = compute_rgb_xy(delta_at(610), delta_at(530), delta_at(460));
  const std::uint32_t nms[] = {610, 530, 460};
  for (std::size_t i = 0; i < 3; ++i) {
    const Xyz expected = compute_xyz(delta_at(nms[i]));
    EXPECT_EQ(colors[i].xyz.X, expected.X) << nms[i];
    ASSERT_TRUE(colors[i].xy.has_value());
    EXPECT_EQ(colors[i].xy->x, chromaticity(expected)->x) << nms[i];
  }
  const auto dark = compute_rgb_xy({}, delta_at(530), delta_at(460));
  EXPECT_FALSE(dark[0].xy.has_value());
}

TEST(XyJson, IsAPairOrNull) {
  using spectrum_text::JsonStyle;
  using spectrum_text::write_json;
  EXPECT_EQ(write_json(to_json(Xy{0.25, 1}), JsonStyle::Compact), "[0.25,1.0]");
  EXPECT_EQ(write_json(to_json(std::optional<Xy>{}), JsonStyle::Compact), "null");
}

}  // namespace
}  // namespace spectrum_colorimeter
