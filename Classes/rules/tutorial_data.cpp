// Tutorial boards: the scripted three-move lesson depends on exactly these rows.
#include "Classes/rules/tutorial_data.h"

namespace rules {

// Rows 2..9 empty.
const Grid tutorialStartBoard = {{
    {{2, 2, 0, 0, 0, 3, 3, 3}},  // row 0
    {{3, 3, 3, 0, 0, 0, 0, 0}},  // row 1
}};

// Rows 8..19 stay zero.
const std::array<RowPattern, kTutorialRowCount> tutorialRows = {{
    {{2, 2, 0, 0, 2, 2, 2, 2}},
    {{3, 3, 3, 0, 0, 3, 3, 3}},
    {{0, 0, 2, 2, 4, 4, 4, 4}},
    {{4, 4, 4, 4, 2, 2, 0, 0}},
    {{4, 4, 4, 4, 0, 3, 3, 3}},
    {{3, 3, 3, 0, 4, 4, 4, 4}},
    {{2, 2, 0, 3, 3, 3, 2, 2}},
    {{1, 0, 0, 3, 3, 3, 2, 2}},
}};

}  // namespace rules
