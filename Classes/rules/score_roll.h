// One step of the score label's count-up towards the real score.
#pragma once

namespace rules {

// Applies, in turn and each to the value left by the one before: >= 100000: -100000;
// 10000..99999: -10000; 1000..9999: -1000; 100..999: -100; 10..99: -10; 1..9: -1.
// A value of 0 or less is returned unchanged. The label then shows score - result.
int rollUpStep(int remaining);

}  // namespace rules
