#include "spectrum_lumora/error.hpp"

namespace spectrum_lumora {
namespace {

struct Prefixed {
  std::string operator()(const AssetError& e) const { return "内置资产校验失败: " + e.message; }
  std::string operator()(const GenerationError& e) const {
    return "光谱生成失败: " + spectrum_core::to_string(e.error);
  }
  std::string operator()(const SynthesisFailure& e) const {
    return "光谱合成失败: " + spectrum_synthesizer::to_string(e.error);
  }
  std::string operator()(const ColorimeterFailure& e) const {
    return "色度计算失败: " + spectrum_colorimeter::to_string(e.error);
  }
  std::string operator()(const CheckerFailure& e) const {
    return "白光判定失败: " + spectrum_checker::to_string(e.error);
  }
  std::string operator()(const BaselineError& e) const { return "基准模板解析失败: " + e.message; }
  std::string operator()(const OptimizeError& e) const { return "白点寻优失败: " + e.message; }
  std::string operator()(const InvalidInputError& e) const { return "输入非法: " + e.message; }
};

// Wrapped library errors keep their prefix so the reader knows which stage failed.
struct DocumentMessage {
  std::string operator()(const AssetError& e) const { return e.message; }
  std::string operator()(const GenerationError& e) const { return Prefixed{}(e); }
  std::string operator()(const SynthesisFailure& e) const { return Prefixed{}(e); }
  std::string operator()(const ColorimeterFailure& e) const { return Prefixed{}(e); }
  std::string operator()(const CheckerFailure& e) const { return Prefixed{}(e); }
  std::string operator()(const BaselineError& e) const { return e.message; }
  std::string operator()(const OptimizeError& e) const { return e.message; }
  std::string operator()(const InvalidInputError& e) const { return e.message; }
};

}  // namespace

std::string to_string(const LumoraError& error) { return std::visit(Prefixed{}, error); }

std::string error_document_message(const LumoraError& error) {
  return std::visit(DocumentMessage{}, error);
}

}  // namespace spectrum_lumora
