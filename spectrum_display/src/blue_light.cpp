#include "spectrum_display/blue_light.hpp"

#include <cmath>

namespace spectrum_display {
namespace {

bool finite_non_negative(double value) { return std::isfinite(value) && value >= 0; }

}  // namespace

std::string_view risk_group_key(RiskGroup group) {
  switch (group) {
    case RiskGroup::exempt:
      return "exempt";
    case RiskGroup::rg1:
      return "RG1";
    case RiskGroup::rg2:
      return "RG2";
    case RiskGroup::rg3:
      break;
  }
  return "RG3";
}

RiskGroup risk_group_of(double radiance_w_m2_sr) {
  if (radiance_w_m2_sr <= exempt_limit_w_m2_sr) return RiskGroup::exempt;
  if (radiance_w_m2_sr <= rg1_limit_w_m2_sr) return RiskGroup::rg1;
  if (radiance_w_m2_sr <= rg2_limit_w_m2_sr) return RiskGroup::rg2;
  return RiskGroup::rg3;
}

std::expected<BlueLight, DisplayError> blue_light(double kb_w_per_lm, double luminance_cd_m2) {
  if (!finite_non_negative(kb_w_per_lm)) {
    return std::unexpected(InvalidValue{"kb_w_per_lm", kb_w_per_lm});
  }
  if (!finite_non_negative(luminance_cd_m2)) {
    return std::unexpected(InvalidValue{"luminance_cd_m2", luminance_cd_m2});
  }
  BlueLight result;
  result.luminance_cd_m2 = luminance_cd_m2;
  result.radiance_w_m2_sr = kb_w_per_lm * luminance_cd_m2;
  if (!std::isfinite(result.radiance_w_m2_sr)) {
    return std::unexpected(InvalidValue{"radiance_w_m2_sr", result.radiance_w_m2_sr});
  }
  result.risk_group = risk_group_of(result.radiance_w_m2_sr);
  if (result.risk_group != RiskGroup::exempt) {
    result.max_viewing_s = dose_limit_j_m2_sr / result.radiance_w_m2_sr;
  }
  return result;
}

}  // namespace spectrum_display
