#include "layoutselectcommon.h"
