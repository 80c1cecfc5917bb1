/*
 * Collects the linkable items by asking the store for item 1, 2, 3 and so on, and drops the whole
 * list when an id is unusable.
 */
#include "textlinkitemreader.h"

#include "photopicturestrings.h"
#include "workphotostore.h"

#include <limits>

int ReadTextLinkItems(const CWorkPhotoStore& store, QList<TextLinkItem>* items)
{
    if (!items) return IDS_LINK_XMLID_FAILED;
    items->clear();
    int counter = 0;
    // Stops one below the qint16 maximum, so n never overflows.
    for (qint16 n = 1; n < std::numeric_limits<qint16>::max(); ++n) {
        QString name, idText;
        int multi = 0;
        const int kind = store.ResolveTextLinkValue(n, &name, &idText, &multi, 0, counter);
        // A negative kind on the first item is a failure; later it just marks the end.
        if (kind < 0) return n == 1 ? IDS_LINK_XMLID_FAILED : 0;
        bool digits = !idText.isEmpty();
        for (QChar c : std::as_const(idText)) digits = digits && c >= u'0' && c <= u'9';
        // A row keeps its link in 16 bits: a larger id would link the row to another item.
        const qint64 id = digits && idText.size() <= 9 ? idText.toLongLong() : -1;
        if (!digits || id > std::numeric_limits<qint16>::max()) {
            items->clear();
            return IDS_LINK_BAD_ID;
        }
        items->append({qint16(id), name, multi, kind == 2});
    }
    return 0;
}
