#pragma once
// The heat map of a sweep over blue × green peak: blue along x, green up y, one cell per pair of
// peaks, coloured by the chosen figure on a scale from the lowest to the highest value of the rows
// finished so far. A cell whose run failed is grey and hatched, one whose white missed its target
// is hatched over its colour, and one that fails an eye-comfort item carries the count passed.

#include <imgui.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "spectrum_explore/figures.hpp"
#include "spectrum_explore/sweep.hpp"

namespace lumora::app {

struct SweepResult;

// The four eye-comfort items in the checker's order, by the short form of their titles.
inline constexpr std::array<const char*, 4> check_titles{"光生物安全", "蓝光-亮度比",
                                                         "蓝光-红/绿峰比", "有危害蓝光占比"};

// The lowest and highest finite value of the figure over the rows; none without one.
std::optional<std::pair<double, double>> value_range(
    const std::vector<spectrum_explore::DesignFigures>& rows, spectrum_explore::Figure figure);

// The colour of a position on the scale, 0 the lowest value and 1 the highest: viridis (the
// matplotlib colour map of van der Walt and Smith, 2015), perceptually even and readable in grey,
// from nine of its points.
ImU32 scale_colour(double position);

// A figure's value as the map's legend and read-out show it, with its unit.
std::string figure_text(spectrum_explore::Figure figure, double value);

// Cell (blue index, green index) of a grid `blues` wide and `greens` high drawn in [min, max].
struct Cell {
  std::size_t blue = 0;
  std::size_t green = 0;
};
std::array<ImVec2, 2> cell_rect(ImVec2 min, ImVec2 max, std::size_t blues, std::size_t greens,
                                Cell cell);
std::optional<Cell> cell_under(ImVec2 min, ImVec2 max, std::size_t blues, std::size_t greens,
                               ImVec2 at);
// The row of a cell in a sweep whose currents are single values (grid order: blue slowest).
std::size_t row_index(const spectrum_explore::SweepGrid& grid, Cell cell);

// The read-out of a cell: its peaks, the figure, the white and its target, the four items.
std::string cell_readout(const spectrum_explore::DesignFigures& row,
                         spectrum_explore::Figure figure);

// Draws the map of `result` with its axes and colour legend, the full available width and
// `height` points tall; records where the cells went in `cells_min`/`cells_max`. The cell of the
// design's own peaks is outlined. Returns the row clicked in this frame, if any.
std::optional<std::size_t> heat_map(const SweepResult& result, spectrum_explore::Figure figure,
                                    std::pair<double, double> design_peaks_nm, float height,
                                    ImVec2& cells_min, ImVec2& cells_max);

}  // namespace lumora::app
