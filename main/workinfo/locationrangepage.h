#pragma once
// CLocationRangePage: the work-information page "場所情報・施設情報" that shows the start and end
// of the work as single values: the stations and distance marks of the start and end side (an n
// and an m part each, one edit per item), the four boundary coordinates with the no-target-area
// box (as on the location and facility page), and the facility name and code. It has no
// geodetic-system list: that item is neither shown, checked nor written here.
//
// A multi-row item shows the value of its first stored row and is written back into that row.
#include "locationfacilitypage.h"

class CLocationRangePage : public CLocationFacilityPage {
    Q_OBJECT
public:
    explicit CLocationRangePage(const WorkInfoContext* context, QWidget* parent = nullptr);

protected:
    QString labelFieldText(int labelId) override;
};
