#pragma once
// CLocationFacilityPage: the work-information page "場所情報・施設情報" (or "場所情報" when the
// standard has a facility page of its own, whose items this page then neither shows, loads nor
// saves): the geodetic system, the four boundary coordinates in degrees, minutes and seconds
// with the no-target-area box, and the facility name and code, on the item-bound page pattern.
//
// A boundary coordinate is stored as one text: the degrees as a number (a minus sign in front
// when negative) followed by two digits of minutes and two of seconds ("1350507", "-53015");
// all three edits empty store an empty text. It is shown as at least three digits of degrees
// ("005", "-005") and the stored minutes and seconds. No target area is 9999 / 99 / 99.
#include "workinfopage.h"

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
    int BindItemControls() override;
    int LoadValues() override;
    QString labelFieldText(int labelId) override;

private:
    int checkCoordinateRanges();
    QString entryText(int key);
    void setEntryText(int key, const QString& text);

    bool m_locationOnly = false;
};
