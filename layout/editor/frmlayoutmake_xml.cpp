// The XML-link pages: each item names a text of frame 1 (a text box or a picture title) and the
// row of it that receives the item in the album; the lists are built afresh whenever a list
// gets the focus, so they name only texts that exist then. Before a save CheckXmlLinks tests the
// choices, marks wrong items red and turns the choices into a code per text row.
#include "frmlayoutmake.h"

#include "layoutpanellists.h"
#include "messagebox.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

using namespace layoutedit;

namespace {
QString xmlNumber(qint64 n) { return n >= 0 ? QLatin1Char(' ') + QString::number(n) : QString::number(n); }
constexpr int kRefFigureItemFirst = 8, kRefFigureItemLast = 16;
}  // namespace

// The texts of frame 1 an item can name: the shown text boxes, then the shown picture titles,
// slot 2's title (the photo's) first.
std::vector<std::pair<QString, int>> frmLayoutMake::xmlTextEntries() const
{
    const EditElements& e = m_elements;
    std::vector<std::pair<QString, int>> out;
    for (int n = 1; n <= kElementCapacity; ++n)
        if (n <= e.textBoxCount && e.textBoxes[size_t(n)].shown) out.emplace_back(QStringLiteral("説明文") + xmlNumber(n), n);
    auto titled = [&](int n) { return n <= e.pictureCount && e.pictures[size_t(n)].shown && e.pictures[size_t(n)].titlePos != 0; };
    std::vector<int> order;
    if (titled(1) && titled(2)) order = {2, 1};
    else order = {1, 2};
    for (int n = 3; n <= kElementCapacity; ++n) order.push_back(n);
    for (int n : order)
        if (titled(n)) out.emplace_back(PictureSlotCaption(n, e.pictureCount) + QStringLiteral("ﾀｲﾄﾙ"), kTitleBase + n);
    return out;
}

int frmLayoutMake::xmlTextRows(int text) const
{
    if (text > kTitleBase) return 1;
    if (text < 1 || text > m_elements.textBoxCount) return 0;
    return int(m_elements.textRows[size_t(text)].size());
}

void frmLayoutMake::cmbText_GotFocus(int item)
{
    QComboBox* c = m_cmbText[size_t(item)];
    m_lblAlbm[size_t(item)]->setStyleSheet(QString());
    const int chosen = c->currentIndex() > 0 ? c->currentData().toInt() : 0;
    c->clear();
    c->addItem(QStringLiteral("（なし）"), 0);
    for (const auto& [text, number] : xmlTextEntries()) c->addItem(text, number);
    const int at = c->findData(chosen);
    c->setCurrentIndex(at >= 0 ? at : 0);
}

void frmLayoutMake::cmbRow_GotFocus(int row)
{
    const int item = XmlRowIndexToItem(row);
    m_lblAlbm[size_t(item)]->setStyleSheet(QString());
    QComboBox* c = m_cmbRow[size_t(row)];
    const QString chosen = c->currentText();
    c->clear();
    c->addItem(QStringLiteral(" "), 0);
    QComboBox* texts = m_cmbText[size_t(item)];
    const int text = texts->currentIndex() > 0 ? texts->currentData().toInt() : 0;
    if (text == 0) return;
    // A text box deleted since it was chosen: the item falls back to no text.
    if (text <= kElementCapacity && text > m_elements.textBoxCount) {
        texts->setCurrentIndex(0);
        c->setCurrentIndex(-1);
        return;
    }
    for (int r = 1; r <= xmlTextRows(text); ++r) c->addItem(xmlNumber(r), r);
    c->setCurrentIndex(std::max(0, c->findText(chosen)));
}

bool frmLayoutMake::CheckXmlLinks()
{
    for (auto& rows : m_xmlLinkCodes) rows.fill(0);
    bool ok = true, anySet = false;
    int wrongTab = -1;
    for (int i = 1; i <= kXmlRowCount; ++i) {
        const int item = XmlRowIndexToItem(i);
        QComboBox* rowList = m_cmbRow[size_t(i)];
        QComboBox* textList = m_cmbText[size_t(item)];
        if (rowList->currentIndex() >= 0) anySet = true;
        const int text = textList->currentIndex() > 0 ? textList->currentData().toInt() : 0;
        if (text == 0) {
            // A reference figure that no longer exists keeps its row choice for when it comes back.
            const bool goneFigure = item >= kRefFigureItemFirst && item <= kRefFigureItemLast && m_elements.pictureCount <= item - 7;
            if (!goneFigure) rowList->setCurrentIndex(-1);
            continue;
        }
        const int highest = text > kTitleBase || text > m_elements.textBoxCount ? 1 : xmlTextRows(text);
        const int chosen = rowList->currentIndex() > 0 ? rowList->currentData().toInt() : 0;
        bool wrong = false;
        if (chosen > 0) {
            const bool exists = text > kTitleBase ? text - kTitleBase <= m_elements.pictureCount &&
                                                        m_elements.pictures[size_t(text - kTitleBase)].shown &&
                                                        m_elements.pictures[size_t(text - kTitleBase)].titlePos != 0
                                                  : text <= m_elements.textBoxCount && m_elements.textBoxes[size_t(text)].shown;
            if (!exists || chosen > highest) wrong = true;
            const int from = IsXmlRangeEndItem(i) && m_cmbRow[size_t(i - 1)]->currentIndex() > 0 ? m_cmbRow[size_t(i - 1)]->currentData().toInt() : 0;
            if (IsXmlRangeEndItem(i) && (from == 0 || chosen < from)) wrong = true;
            const size_t t = size_t(std::min(text, int(m_xmlLinkCodes.size()) - 1));
            if (!wrong) {
                const qint16 code = qint16(XmlItemToCode(item));
                // A text row serves one item only.
                const int first = IsXmlRangeEndItem(i) ? from + 1 : chosen;
                for (int r = first; r <= chosen && r <= kXmlMaxRows; ++r) {
                    if (m_xmlLinkCodes[t][size_t(r)] != 0) wrong = true;
                    m_xmlLinkCodes[t][size_t(r)] = code;
                }
            }
        }
        if (wrong) {
            m_lblAlbm[size_t(item)]->setStyleSheet(QStringLiteral("color: #ff0000"));
            ok = false;
            wrongTab = XmlRowToTab(i);
        }
    }
    if (!ok) {
        MessageBoxEx(QStringLiteral("ＸＭＬ連携での設定が間違っています。"), MB_OK | MB_ICONINFORMATION, caption(), this);
        m_stbData->setCurrentIndex(wrongTab);
        m_stbData->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!anySet && m_elements.textBoxCount > 0) {
        if (MessageBoxEx(QStringLiteral("ＸＭＬ連携が設定されていません。そのまま続けますか？"), MB_YESNO | MB_ICONINFORMATION, caption(), this) !=
            IDYES) {
            m_stbData->setCurrentIndex(2);
            m_stbData->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void frmLayoutMake::applyXmlLinkCodes()
{
    for (TextItem& t : m_edit.texts) {
        if (t.index < 1 || t.index >= int(m_xmlLinkCodes.size()) || (t.index > kMaxTextBoxIndex && t.index <= kTitleBase)) continue;
        for (size_t r = 0; r < t.rows.size(); ++r) {
            // A stored code no item produces is kept as it was loaded.
            if (t.rows[r].xml != 0 && !IsKnownXmlCode(t.rows[r].xml)) continue;
            t.rows[r].xml = r + 1 <= size_t(kXmlMaxRows) ? m_xmlLinkCodes[size_t(t.index)][r + 1] : 0;
        }
    }
}
