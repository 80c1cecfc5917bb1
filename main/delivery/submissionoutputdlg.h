#pragma once
// Dialog 1129 "提出データの作成" (building-works standards) and dialog 171 (every other standard):
// the delivery output windows of the main window's command 32772, modal, results not used.
#include "buildingworksdlg.h"
#include "deliveryoutputdlg.h"
