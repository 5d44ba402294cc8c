#pragma once

namespace tk6200 {

// A tidy step for about `marks` marks over `span` of a picture's axis: 1, 2 or 5 times a
// power of ten (the saved picture and the desktop pane mark their axes alike).
double AxisStep(double span, int marks);

}  // namespace tk6200
