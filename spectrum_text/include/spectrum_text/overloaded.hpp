#pragma once
// One visitor from several lambdas, for std::visit over the error variants.

namespace spectrum_text {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Spelled out for clang before 17, which does not deduce an aggregate's arguments by itself.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace spectrum_text
