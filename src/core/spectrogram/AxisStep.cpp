/*
 * Rounds the raw spacing up to a tidy step, so the span holds at most the requested number of
 * steps.
 */
#include "spectrogram/AxisStep.h"

#include <cmath>
#include <initializer_list>

namespace tk6200 {

double AxisStep(double span, int marks) {
  // Written as a negation so that a NaN span also gives 1.
  if (!(span > 0) || marks < 1) return 1;
  const double raw = span / marks;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  // A span of 7 with 5 marks gives raw 1.4 and power 1, hence a step of 2.
  for (double factor : {1.0, 2.0, 5.0})
    if (raw <= factor * power) return factor * power;
  return 10 * power;
}

}  // namespace tk6200
