// The logging client's single instance, created on first use and never destroyed.
#include "Classes/NetLogTool.h"

NetLogTool* NetLogTool::getInstance() {
    static NetLogTool* instance = new NetLogTool();
    return instance;
}
