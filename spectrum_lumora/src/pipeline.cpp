#include "spectrum_lumora/pipeline.hpp"

namespace spectrum_lumora {

std::expected<StudioReport, LumoraError> run(const StudioInput&) {
  return std::unexpected(InvalidInputError{"白光合成流水线尚未接入。"});
}

}  // namespace spectrum_lumora
