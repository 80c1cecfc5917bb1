#pragma once
// CNotBuiltPage: stands for a work-information page that is not built yet (the river and route
// and facility pages). It says so, holds no value, accepts every check and saves nothing (which
// is no failure: it never loaded anything).
#include "workinfopage.h"

class CNotBuiltPage : public CWorkInfoPage {
    Q_OBJECT
public:
    explicit CNotBuiltPage(const WorkInfoContext* context, QWidget* parent = nullptr);
    int CheckInput() override { return 0; }
    int SaveValues() override { return 0; }

protected:
    void OnInitDialog() override {}
};
