#include "spectrum_display/error.hpp"

#include <fmt/format.h>

#include "spectrum_display/cct.hpp"
#include "spectrum_grid/grid.hpp"

namespace spectrum_display {

std::string to_string(const DisplayError& error) {
  struct Text {
    std::string operator()(const WrongLength& e) const {
      return fmt::format("{} 长度必须为 {}（{}–{} nm、间隔 {} nm），实际 {}。", e.input,
                         spectrum_grid::count, spectrum_grid::first_nm, spectrum_grid::last_nm,
                         spectrum_grid::step_nm, e.actual);
    }
    std::string operator()(const NonFiniteValues& e) const {
      return fmt::format("{} 含非有限值（NaN/Inf）。", e.input);
    }
    std::string operator()(const NoLight& e) const {
      return fmt::format("{} 的光谱总量或亮度不为正，无法计算。", e.input);
    }
    std::string operator()(const UndefinedChromaticity& e) const {
      return fmt::format("{} 的色度坐标无定义，无法计算。", e.input);
    }
    std::string operator()(const CctOutOfRange&) const {
      return fmt::format("相关色温超出 {}–{} K 的定义范围。", min_cct_k, max_cct_k);
    }
    std::string operator()(const InvalidValue& e) const {
      return fmt::format("{} 必须为有限的非负数，实际 {}。", e.input, e.value);
    }
  };
  return std::visit(Text{}, error);
}

}  // namespace spectrum_display
