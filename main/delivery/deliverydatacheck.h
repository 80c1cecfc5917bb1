#pragma once
// The data check that the delivery output dialog runs before writing: the work information and
// then every photo of the chosen creation order are checked into one CCheckResultList, with a
// progress window whose interrupt button asks before stopping; the findings are shown when
// there are any. UI thread.
class CItemDefinitionTable;
class CVidavuDoc;
class QWidget;

struct DeliveryDataCheckOptions {
    int checkForbidden = 1;     // 1054
    int checkShootingDate = 0;  // 1285
    int checkAuthenticity = 0;  // 1288
};

// 1 to go on with writing; 0 after a database error (reported) or a confirmed interruption.
// An order outside 1-5 checks nothing and answers 1.
int RunDeliveryDataCheck(CVidavuDoc* doc, CItemDefinitionTable* definitions, int order, const DeliveryDataCheckOptions& options,
                         QWidget* parent);
