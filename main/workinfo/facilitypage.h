#pragma once
// CFacilityPage: the work-information page "施設情報" of the standards that keep several
// facilities, one entry per facility, shown one at a time: facility code (with the code
// chooser), name, geodetic system, latitude and longitude in degrees, minutes and seconds, and
// plane-rectangular coordinates (zone number, X, Y). 追加 and 削除 add and delete entries, ＜ and
// ＞ step through them, the number box selects one.
//
// The first key of the items' tables numbers the facility (the row key); the coordinate items
// 1440 to 1444 have a second key, 1 when written. A latitude or longitude is stored as one number
// that reads as degrees, minutes and seconds in decimal digits: |degrees| x 10000 + minutes x 100
// + seconds, negated for negative degrees (354050, -354050).
//
// The controls show one entry; they reach its entry only when it is taken back (StoreEntry: on
// 追加, ＜, ＞, opening the number list, entering the number box, saving). A deleted entry stays
// in the list until saving deletes its stored rows; a new entry takes the row key the store
// gives its first written item. An entry nothing was entered into writes nothing.
//
// Saving with a number box that names no entry writes nothing and reports the failure (with a
// message): the sheet then keeps everything as it was.
#include "workinfopage.h"

#include <QList>

class QComboBox;

struct FacilityEntry {
    enum : quint8 { kHoldsData = 0, kBlank = 1, kDeleted = 255 };
    quint8 state = kBlank;
    qint32 rowKey = -1;
    QString code;
    QString name;
    quint8 geodetic = 0;  // index of the list: "00", "01", "02"
    quint8 latitudeGiven = 0;
    qint16 latitude[3] = {};  // degrees, minutes, seconds
    quint8 longitudeGiven = 0;
    qint16 longitude[3] = {};
    QString zone;
    QString x;
    QString y;
};

class CFacilityPage : public CItemBoundPage {
    Q_OBJECT
public:
    explicit CFacilityPage(const WorkInfoContext* context, QWidget* parent = nullptr);

    int CheckInput() override;
    int SaveValues() override;
    // The page takes no imported values.
    int ApplyExternalMedia(const CExternalMediaEntries* /*media*/) override { return 0; }
    void RefreshLabels() override;

    // The stored number of degrees, minutes and seconds, and the parts of a stored number.
    static qint32 StoredAngle(qint16 degrees, qint16 minutes, qint16 seconds);
    static void AngleParts(qint32 stored, qint16* degrees, qint16* minutes, qint16* seconds);

    const QList<FacilityEntry>& entries() const { return m_list; }
    QComboBox* numberBox() const { return m_number; }
    // The list index of entry number n (from 1, deleted entries not counted); -1 when none.
    int FindEntryIndex(int number) const;
    int GetEntryNumber(int index) const;
    int EntryCount() const;

    // The handlers (public for the tests, as a user's actions reach them).
    void OnAddEntry();
    void OnDeleteEntry();
    void OnPreviousEntry();
    void OnNextEntry();
    // false when the shown values were refused (the list then stays closed).
    bool OnNumberDropDown();
    void OnNumberCloseUp(int position);
    void OnNumberSetFocus();
    void OnNumberEditChange();
    void OnNumberKillFocus();
    void OnFacilityCodeLookup();

protected:
    void OnInitDialog() override;
    int BindItemControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int LoadEntries();
    void InitEntries();
    int ShowEntry(int index);
    int StoreEntry(int index);
    int SaveEntries();
    void RefreshEntryCount();
    void ShowEntryNumber(int index);
    void UpdateNavigationButtons();
    // ＜ (-1) and ＞ (1).
    void stepEntry(int step);
    void UpdateColourFlags();
    int shownNumber() const;
    int readItem(const ItemDefinition& def, qint32 rowKey, FacilityEntry* entry);
    int writeItem(const ItemDefinition& def, FacilityEntry* entry);
    QString fieldText(int labelId);

    QList<FacilityEntry> m_list;
    QComboBox* m_number = nullptr;
    bool m_inNumberFocus = false;
    bool m_entryInUse = false;
    bool m_latLongComplete = false;
    bool m_planeComplete = false;
};
