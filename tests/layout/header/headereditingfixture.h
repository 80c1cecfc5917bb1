#pragma once
// The header editor's tests: a user header "写真帳" in the library, the editor loaded with it as
// the chooser's 編集 does, the mouse on its paper in millimetres, message boxes answered.
#include "dberror.h"
#include "frmhlayoutmake.h"
#include "frmselecthead.h"
#include "headerlibraryfixture.h"
#include "headerpaper.h"
#include "headerpictures.h"
#include "headerstore.h"
#include "modalrun.h"
#include "registry.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

using namespace headermodel;

class HeaderEditing : public HeaderLibraryRun {
protected:
    void SetUp() override
    {
        HeaderLibraryRun::SetUp();
        MessageBoxScript::clearShown();
    }
    // The user header "写真帳" (group 1) loaded into the editor as the chooser's 編集 does, shown.
    static void loadUserHeader(frmHLayoutMake& e)
    {
        e.Set_Index = 0;
        e.Set_EndIndex = 1;
        e.Set_GroupNo = 1;
        e.Set_Name = QStringLiteral("写真帳");
        e.subHLayoutForm_Set();
        e.show();
    }
    void TearDown() override
    {
        layoutdialogs::SetModalRunner({});
        MessageBoxScript::clear();
        frmHLayoutMake::s_pictureChooser = {};
        frmHLayoutMake::s_saveFault = {};
        HeaderLibraryRun::TearDown();
    }
    // Answers every question with `answer` (OK boxes with OK).
    static void answer(int a)
    {
        MessageBoxScript::set([a](const ShownMessage& m) { return m.buttons() == MB_OK ? IDOK : m.buttons() == MB_OKCANCEL && a == IDYES ? IDOK : a; });
    }
    // Works the editor that the chooser opens through `work`.
    static void onEditor(std::function<void(frmHLayoutMake&)> work)
    {
        layoutdialogs::SetModalRunner([work](QDialog& d) {
            auto* e = qobject_cast<frmHLayoutMake*>(&d);
            ASSERT_NE(e, nullptr);
            e->show();
            work(*e);
        });
    }
    static QStringList entries(const frmSelectHead& w)
    {
        QStringList out;
        for (int i = 0; i < w.headerList()->count(); ++i) out << w.headerList()->item(i)->text();
        return out;
    }
    static QPoint px(const frmHLayoutMake& e, double x, double y) { return QPoint(int(x * e.paper()->scale()), int(y * e.paper()->scale())); }
    // A drag with the mouse on the paper, in millimetres.
    static void drag(frmHLayoutMake& e, QPointF from, QPointF to)
    {
        QTest::mousePress(e.paper(), Qt::LeftButton, {}, px(e, from.x(), from.y()));
        QMouseEvent move(QEvent::MouseMove, QPointF(px(e, to.x(), to.y())), e.paper()->mapToGlobal(QPointF(px(e, to.x(), to.y()))),
                         Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(e.paper(), &move);
        QTest::mouseRelease(e.paper(), Qt::LeftButton, {}, px(e, to.x(), to.y()));
    }
    void logo(const QString& name, QColor colour)
    {
        QDir().mkpath(userFolder() + QStringLiteral("/STPIC"));
        QImage img(60, 30, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(userFolder() + QStringLiteral("/STPIC/") + name));
    }
    void userHeader()
    {
        header(userFile(), 1, QStringLiteral("写真帳"), 10, 5, 190, 45);
        table(userFile(), 1, 1, 60, 5, 170, 25, 25);
        row(userFile(), 1, 1, 1, 10, QStringLiteral("工種"));
        row(userFile(), 1, 1, 2, 10, QStringLiteral("測点"));
        picture(userFile(), 1, 1, QStringLiteral("\\STPIC\\SPH00101.png"), 2, 2, 42, 22);
        text(userFile(), 1, 1, QStringLiteral("株式会社"), 5, 30, 55, 38);
        logo(QStringLiteral("SPH00101.png"), QColor(0, 160, 0));
    }
    static QString shot(QWidget& w, const char* name)
    {
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        const QString path = QStringLiteral(SCREENSHOT_DIR "/") + QString::fromLatin1(name) + QStringLiteral(".png");
        w.grab().save(path);
        return path;
    }
};
