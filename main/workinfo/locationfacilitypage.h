#pragma once
// CLocationFacilityPage: the work-information page "場所情報・施設情報" (or "場所情報" when the
// standard has a facility page of its own, whose items this page then neither shows, loads nor
// saves): the geodetic system, the four boundary coordinates in degrees, minutes and seconds
// with the no-target-area box, and the facility name and code, on the item-bound page pattern.
//
// A boundary coordinate is stored as one text: the degrees as a number (a minus sign in front
// when negative) followed by two digits of minutes and two of seconds ("1350507", "-53015");
// all three edits empty store an empty text. It is shown as at least three digits of degrees ("005", "-005") and the stored
// minutes and seconds; a coordinate whose edits still show what was read keeps its stored text.
// No target area is 9999 / 99 / 99.
#include "workinfopage.h"

class QGridLayout;

class CLocationFacilityPage : public CItemBoundPage {
    Q_OBJECT
public:
    explicit CLocationFacilityPage(const WorkInfoContext* context, QWidget* parent = nullptr);

    void SetLocationOnly(int flag) override { m_locationOnly = flag != 0; }
    int CheckInput() override;
    int SaveValues() override;
    int ApplyExternalMedia(const CExternalMediaEntries* media) override;

    // The stored text of a coordinate from its three edits, and the three edits of a stored text.
    static QString CoordinateText(const QString& degrees, const QString& minutes, const QString& seconds);
    static QStringList ShownCoordinate(const QString& stored);
    // Fills (checked) or empties (unchecked) the twelve coordinate edits, as the box does.
    void SetNoTargetArea(bool on);

protected:
    // For the location pages that lay out their own controls (the grid and range pages): builds
    // nothing.
    struct NoLayout {};
    CLocationFacilityPage(const WorkInfoContext* context, QWidget* parent, NoLayout);
    // The four coordinate rows (label, three edits with their unit statics) and box 1276 into a
    // grid layout from its first row; their guidance keys.
    void addCoordinateRows(QGridLayout* layout);
    // The coordinate entries in their order of the table.
    void addCoordinateEntry(int degrees);

    int BindItemControls() override;
    int LoadValues() override;
    QString labelFieldText(int labelId) override;
    // Hooks of the pages with grids: true (or a result >= 0) when the key is theirs.
    virtual bool loadGridEntry(int /*key*/) { return false; }
    virtual int checkGridEntry(int /*key*/) { return -1; }
    virtual int saveGridEntry(int /*key*/) { return -1; }
    virtual void beforeSave() {}
    virtual int afterSave() { return 0; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    int checkCoordinateRanges();
    QString entryText(int key);
    void setEntryText(int key, const QString& text);
    void detectNoTargetArea();

    bool m_locationOnly = false;
    // Keys of the row each multi-row item was read from; a value is written back into that row
    // (or into the first row when none was stored), never into a row of keys 0.
    QHash<qint32, QList<qint32>> m_rowKeys;
    // Each coordinate's text as read (or given) and its three edits as shown then, by key.
    QHash<int, std::pair<QString, QStringList>> m_shownCoordinates;
};
