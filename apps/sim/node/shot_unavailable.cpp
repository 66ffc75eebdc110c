// The node runner's `shot`: node has no GL, so a shot fails with the same message as a native
// run where no GL context can be made.
#include "apps/sim/shot.h"

bool writeShot(const std::string&, std::string& error) {
    error = "shot: cannot render: no GL context in the node runner";
    return false;
}
