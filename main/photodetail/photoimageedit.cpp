#include "photoimageedit.h"

#include "imagecomments.h"
#include "lead.h"
#include "picturesave.h"
#include "regularfile.h"

#include <QFile>
#include <QFileInfo>

namespace {

struct PendingComments {
    explicit PendingComments(const QString& source)
    {
        if (source.isEmpty() || !QFileInfo::exists(source)) ClearImageComments();
        else CopyImageComments(source);
    }
    ~PendingComments() { ResetImageComments(); }
};

int formatOf(const CLead& view)
{
    const int f = view.GetProp2B();
    return f == kPictureFormatUnknown ? kPictureFormatJpeg : f;
}

}  // namespace

int CPhotoImageEdit::SaveOver(CLead& view, const QString& path)
{
    return SaveAs(view, path, path, formatOf(view), view.GetProp2A());
}

int CPhotoImageEdit::SaveAs(CLead& view, const QString& metadataSource, const QString& target, int format, int bits)
{
    if (view.GetProp01() == 0) return 0;
    // A file its owner may not write is read-only to the programs, whoever runs them.
    const QFileInfo existing(target);
    if (existing.exists() && !(QFile::permissions(target) & QFileDevice::WriteOwner)) {
        NoteWriteFailure(target, QStringLiteral("読み取り専用のファイルです"));
        return 0;
    }
    PendingComments comments(metadataSource);
    return view.Save(target, short(format), short(bits ? bits : 24), 2, 0) == 0 ? 1 : 0;
}

bool CPhotoImageEdit::BurnIn(CLead& view, int brightness, int contrast, int gamma100)
{
    if (IsNeutral(brightness, contrast, gamma100)) return true;
    if (brightness != 0 && view.Invoke132(short(brightness * 10)) != 0) return false;
    if (contrast != 0 && view.Invoke12C(short(contrast * 10)) != 0) return false;
    return gamma100 == 100 || view.Invoke148(short(gamma100)) == 0;
}

int CPhotoImageEdit::RotateFile(const QString& path, long angle)
{
    CLead view;
    if (view.Load(path, 0, 0, 1) != 0) return 0;
    if (view.Invoke141(angle, 1, 0xFFFFFF) != 0) return 0;
    return SaveOver(view, path);
}

int CPhotoImageEdit::AdjustFile(const QString& path, int brightness, int contrast, int gamma100)
{
    CLead view;
    if (view.Load(path, 0, 0, 1) != 0) return 0;
    if (!BurnIn(view, brightness, contrast, gamma100)) return 0;
    return SaveOver(view, path);
}

int CPhotoImageEdit::CropFile(const QString& path, const QRect& pixels)
{
    CLead view;
    if (view.Load(path, 0, 0, 1) != 0) return 0;
    const QRect r = pixels.intersected(QRect(0, 0, int(view.GetBitmapWidth()), int(view.GetBitmapHeight())));
    if (r.isEmpty()) return 0;
    view.Invoke18D(r.x(), r.y(), r.width(), r.height(), 1);
    view.SetProp6A(view.GetProp01());
    if (view.GetProp6A() == 0) return 0;
    view.SetProp01(view.GetProp6A());
    view.SetProp6A(0);
    view.Invoke185();
    return SaveOver(view, path);
}
