#pragma once
// One delivery output without windows, as tools/deliver, the benchmark and the tests run it: the
// album's databases in the application pool, the standard's definitions in a work photo store,
// and the delivery writer of the main program writing the set into the output folder. Messages
// go to the given stream and are answered with their default button (a missing picture: Abort).
#include <QString>
#include <QTextStream>

struct DeliverRunOptions {
    QString albumFolder;   // the album's data folder
    QString outputFolder;  // where the volumes "写真納品物_[n]" go
    QString edition = QStringLiteral("令和5年3月");  // edition of the shipped standard
    int order = 1;         // creation order 1, 2, 3 or 5 (the album order needs an album)
    bool split = false;
    qint64 splitBytes = 0;
    // 0 or 3: the building-works deliverables of the work-type (0) or custom (3) tree instead of
    // the XML set; -1 the XML set.
    int buildingTree = -1;
};

struct DeliverRunResult {
    bool ok = false;       // the set is in place, complete
    bool made = false;     // a set was put in place (complete or with problems): the counts are its
    int volumes = 0;
    int photos = 0;
    int drawings = 0;
    QString error;
};

DeliverRunResult RunDelivery(const DeliverRunOptions& options, QTextStream& messages);
