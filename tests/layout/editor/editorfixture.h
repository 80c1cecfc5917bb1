#pragma once
// The layout libraries of a test run opened through the program's Layout object, and the rows
// of a layout read back from any of their tables.
#include "layoutfixture.h"
#include "layouteditmodel.h"
#include "recordset.h"

#include <algorithm>

class EditorRun : public LayoutRun {
protected:
    Layout l;
    void SetUp() override
    {
        LayoutRun::SetUp();
        ASSERT_TRUE(l.OpenLayoutDB()) << shownTexts().join(QLatin1Char('|')).toStdString();
    }
    void TearDown() override
    {
        layoutedit::SetSaveFault({});
        if (l.isOpen()) l.CloseLayoutDB();
        LayoutRun::TearDown();
    }
    int indexOf(qint32 code)
    {
        QStringList names;
        l.GetLayoutNM(names);
        for (size_t i = 0; i < l.entries().size(); ++i)
            if (l.entries()[i].LayoutCD == code) return int(i);
        return -1;
    }
    // The rows of one layout in a table, without its code, each as text (lengths to a micrometre),
    // sorted, so that two layouts' rows compare whatever their order.
    static QStringList rowsOf(int table, qint32 code)
    {
        QuorlanRecordset rs;
        int error = 0;
        if (LayoutQuorlan().OpenTable(table, rs, error) != QrOk) return {QStringLiteral("(no table)")};
        QStringList out;
        for (bool more = rs->recordCount() > 0; more; rs->moveNext(), more = !rs->isEOF()) {
            if (rs->value(QStringLiteral("レイアウトコード")).toInt() != code) continue;
            QStringList cells;
            for (int i = 0; i < rs->fieldCount(); ++i) {
                if (rs->fieldName(i) == QStringLiteral("レイアウトコード")) continue;
                const QVariant v = rs->value(i);
                cells << rs->fieldName(i) + QLatin1Char('=') +
                             (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 3) : v.toString());
            }
            out << cells.join(QLatin1Char(','));
        }
        LayoutQuorlan().CloseTable(table);
        std::sort(out.begin(), out.end());
        return out;
    }
};
