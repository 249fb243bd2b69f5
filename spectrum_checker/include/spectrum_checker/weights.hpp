#pragma once
// The two spectral weightings of the judgement: blue-light hazard B(lambda) and photopic V(lambda).

namespace spectrum_checker {

// Blue-light hazard function B(lambda), dimensionless with peak 1.0 (435 to 440 nm):
// 0.01 below 400 nm (the published rise from 385 to 395 nm is deliberately left out), the 5 nm
// IEC 62471 / ICNIRP table interpolated linearly from 400 to 500 nm, 10^((450 - lambda) / 50)
// above 500 up to 600 nm, 0.001 above 600 up to 700 nm, and 0 above 700 nm and for NaN.
double blue_hazard_b(double wavelength_nm);

// Photopic luminous efficiency V(lambda) of the CIE 1 nm table to seven decimals, looked up at the
// nearest whole nanometre (halves away from zero), not interpolated; 0 outside 379.5 < lambda <
// 780.5 nm. Not the colour-matching y-bar of the chromaticity code.
double photopic_v(double wavelength_nm);

}  // namespace spectrum_checker
