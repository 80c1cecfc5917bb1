#pragma once
// CWorkTitlePage: the first work-information page "工事件名等Ⅰ": eleven items of the work's
// title, one input each (ordering year, work number, project number, work name, route or river
// name, work place, the estimating and results system numbers, the contract amount, the CORINS
// version, the work content), on the item-bound page pattern.
#include "workinfopage.h"

class CWorkTitlePage : public CItemBoundPage {
    Q_OBJECT
public:
    explicit CWorkTitlePage(const WorkInfoContext* context, QWidget* parent = nullptr);
};
